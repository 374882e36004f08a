#include "screen_dib.h"

#include <utility>

namespace util {

ScreenDib::ScreenDib(ScreenDib&& other) noexcept
    : dc_(std::move(other.dc_)),
      bitmap_(std::move(other.bitmap_)),
      old_(std::exchange(other.old_, nullptr)),
      bits_(std::exchange(other.bits_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

ScreenDib& ScreenDib::operator=(ScreenDib&& other) noexcept {
    if (this != &other) {
        release();
        dc_ = std::move(other.dc_);
        bitmap_ = std::move(other.bitmap_);
        old_ = std::exchange(other.old_, nullptr);
        bits_ = std::exchange(other.bits_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

ScreenDib::~ScreenDib() { release(); }

void ScreenDib::release() noexcept {
    // The bitmap leaves the DC before either goes.
    if (dc_ && old_) SelectObject(dc_.get(), old_);
    old_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
    dc_.reset();
    bitmap_.reset();
}

bool ScreenDib::create(int width, int height) {
    release();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down: row by row from the top
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    dc_.reset(CreateCompatibleDC(nullptr));
    if (!bitmap_ || !dc_ || !bits) {
        release();
        return false;
    }
    old_ = SelectObject(dc_.get(), bitmap_.get());
    bits_ = static_cast<const std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace util
