// A 32-bit top-down DIB section selected into a memory device context of its
// own: where a copy of the screen lands to be read pixel by pixel, each one
// 0x00RRGGBB, row after row from the top.
#pragma once

#include "handles.h"
#include "win.h"

#include <cstdint>
#include <utility>

namespace util {

class ScreenDib {
public:
    ScreenDib() = default;
    ScreenDib(const ScreenDib&) = delete;
    ScreenDib& operator=(const ScreenDib&) = delete;
    ScreenDib(ScreenDib&& other) noexcept { *this = std::move(other); }
    ScreenDib& operator=(ScreenDib&& other) noexcept {
        if (this != &other) {
            dc_ = std::move(other.dc_);
            bits_ = std::exchange(other.bits_, nullptr);
            width_ = std::exchange(other.width_, 0);
            height_ = std::exchange(other.height_, 0);
        }
        return *this;
    }
    ~ScreenDib() = default;

    // Made afresh at this size; false, and empty, when it cannot be made.
    bool create(int width, int height);
    explicit operator bool() const { return bits_ != nullptr; }
    HDC dc() const { return dc_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Read them after GdiFlush: drawing into the DC may be batched.
    const std::uint32_t* bits() const { return bits_; }

private:
    MemoryDC dc_;
    const std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace util
