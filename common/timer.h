// A form's window timer, ticking on the form's own thread.
#pragma once

#include "win.h"

#include <functional>

namespace ui {

class Form;

// ---------------------------------------------------------------- timer ----

class Timer {
public:
    Timer(Form& form, UINT id, UINT intervalMs, bool enabled);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    UINT interval() const { return interval_; }
    void setInterval(UINT ms);
    UINT id() const { return id_; }

    std::function<void()> onTick;
    void tick() const {
        if (onTick) onTick();
    }

private:
    friend class Form;
    void apply();
    Form& form_;
    UINT id_;
    UINT interval_;
    bool enabled_;
};

}  // namespace ui
