// ravlin's main window as the program starts it: made, loaded, shown, and
// its first messages handled. Its settings live under the test's own name.
#pragma once

#include "frm_main.h"
#include "test_support.h"

#include <memory>

namespace picker_tests {

inline std::unique_ptr<picker::FrmMain> startedForm(const char* app) {
    auto form = std::make_unique<picker::FrmMain>(app);
    form->Form_Load();
    form->show();
    testing_support::settle();
    return form;
}

}  // namespace picker_tests
