#include "message_loop.h"

#include "form.h"
#include "window_classes.h"

namespace ui {

void dispatch(MSG& msg) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (Form* f = formOf(root); f && f->preTranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

int run() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) dispatch(msg);
    return static_cast<int>(msg.wParam);
}

void doEvents() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) dispatch(msg);
}

}  // namespace ui
