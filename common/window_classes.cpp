#include "window_classes.h"

#include "checks.h"

#include <initializer_list>

namespace ui {

namespace {
// A class this process registered already (a test's second program, say) is
// as good as one registered now.
void registerClass(const WNDCLASSA& wc) {
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        callFailed("RegisterClassA", "the window class", wc.lpszClassName);
}
}  // namespace

void registerClasses() {
    static bool done = false;
    if (done) return;
    WNDCLASSA wc{};
    wc.hInstance = instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);

    wc.lpfnWndProc = formProc;
    wc.lpszClassName = kFormClass;
    wc.style = CS_DBLCLKS;
    registerClass(wc);

    wc.lpfnWndProc = ownControlProc;
    wc.style = CS_DBLCLKS;
    for (const char* name : {kLabelClass, kPictureClass, kImageClass}) {
        wc.lpszClassName = name;
        registerClass(wc);
    }

    wc.lpfnWndProc = DefWindowProcA;
    wc.style = 0;
    wc.lpszClassName = kOwnerClass;
    registerClass(wc);
    done = true;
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
        owner = check(CreateWindowExA(0, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance(), nullptr),
                      "CreateWindowExA", "the hidden owner window");
    }
    return owner;
}

}  // namespace ui
