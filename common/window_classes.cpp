#include "window_classes.h"

#include <initializer_list>

namespace ui {

void registerClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSA wc{};
    wc.hInstance = instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);

    wc.lpfnWndProc = formProc;
    wc.lpszClassName = kFormClass;
    wc.style = CS_DBLCLKS;
    RegisterClassA(&wc);

    wc.lpfnWndProc = ownControlProc;
    wc.style = CS_DBLCLKS;
    for (const char* name : {kLabelClass, kPictureClass, kImageClass}) {
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }

    wc.lpfnWndProc = DefWindowProcA;
    wc.style = 0;
    wc.lpszClassName = kOwnerClass;
    RegisterClassA(&wc);
}

Form* formOf(HWND wnd) {
    if (!wnd) return nullptr;
    char cls[32] = {};
    if (!GetClassNameA(wnd, cls, sizeof cls) || lstrcmpA(cls, kFormClass) != 0) return nullptr;
    return reinterpret_cast<Form*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
}

HINSTANCE instance() { return GetModuleHandleA(nullptr); }

HWND hiddenOwner() {
    static HWND owner = nullptr;
    if (!owner || !IsWindow(owner)) {
        registerClasses();
        owner = CreateWindowExA(0, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance(), nullptr);
    }
    return owner;
}

}  // namespace ui
