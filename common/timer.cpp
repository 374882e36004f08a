#include "timer.h"

#include "form.h"

namespace ui {

Timer::Timer(Form& form, UINT id, UINT intervalMs, bool enabled)
    : form_(form), id_(id), interval_(intervalMs), enabled_(enabled) {
    apply();
}

Timer::~Timer() {
    if (form_.hwnd()) KillTimer(form_.hwnd(), id_);
}

void Timer::setEnabled(bool on) {
    enabled_ = on;
    apply();
}

void Timer::setInterval(UINT ms) {
    interval_ = ms;
    apply();
}

void Timer::apply() {
    if (!form_.hwnd()) return;
    if (enabled_ && interval_ > 0)
        SetTimer(form_.hwnd(), id_, interval_, nullptr);  // resets the period, as a new interval should
    else
        KillTimer(form_.hwnd(), id_);
}

}  // namespace ui
