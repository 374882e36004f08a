// ostrel's only window: one button that reads the registered owner and
// organisation and the Windows version from the machine-wide registry into
// four labels.
#pragma once

#include "registry_access.h"
#include "ui.h"

namespace ostrel {

class Form1 : public ui::Form {
public:
    // In tab order.
    enum Id {
        Label1 = 100,  // registered owner
        Label2,        // registered organisation
        Label3,        // version name
        Command1,
        Label4,  // "ver. " and the version number
        Label5,
        Label6,
        Label7,  // credit
    };

    static inline const HKEY kRoot = HKEY_LOCAL_MACHINE;
    static constexpr const char* kKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    static constexpr const char* kCredit = "ostrel, by the Utilities Project.\r\n\r\nWeb page:\r\nexample.org";

    // The registry calls are the real ones unless a test hands in others.
    explicit Form1(const RegistryApi& api = util::registry());

    // Creates the window, hidden; show() opens it with Command1 focused.
    void Form_Load();

    void Command1_Click();

private:
    RegistryApi api_;
};

}  // namespace ostrel
