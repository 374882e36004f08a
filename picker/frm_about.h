// The colour picker's About window: title, version, the maker's web link and
// the way into the Windows System Information tool.
#pragma once

#include "registry.h"
#include "ui.h"
#include "win.h"

#include <optional>
#include <span>
#include <string>

namespace picker {

// The program's title: the About window shows it and message boxes without a
// caption of their own carry it.
inline constexpr const char* kAppTitle = "Ravlin";

struct VersionNumbers {
    unsigned major = 0, minor = 0, revision = 0;
    bool operator==(const VersionNumbers&) const = default;
};

// The numbers as the version resource's fixed part holds them: major and
// minor in the high and low word of the first double word, the revision in
// the low word of the second (the build number above it is not shown).
VersionNumbers versionNumbers(DWORD fileVersionMS, DWORD fileVersionLS);
// "major.minor.revision", each in decimal without leading zeros.
std::string versionText(const VersionNumbers& v);
// The file version from the version resource of a program or library file;
// nothing when it has none.
std::optional<VersionNumbers> fileVersion(const std::wstring& path);

// What a registry value's bytes read as: the text of a string, "&h" and the
// hexadecimal digits of a number (most significant byte first), or nothing
// for any other type. A final zero byte is dropped first, whatever the type.
std::optional<std::string> keyValueText(DWORD type, std::span<const BYTE> data);

// True for a file that exists and is neither hidden nor a system file.
bool isOrdinaryFile(const std::string& path);

class FrmAbout : public ui::Form {
public:
    enum Id {
        picIcon = 100,
        lblTitle,
        lblVersion,
        lblDisclaimer,
        cmdOK,
        cmdSysInfo,
        Label1,
    };
    static constexpr UINT kTimer1 = 1;
    static constexpr COLORREF kLinkColor = 0x00FF0000;         // blue
    static constexpr COLORREF kLinkPressedColor = 0x00808000;  // dark cyan
    static constexpr COLORREF kLinkVisitedColor = 0x000000FF;  // red
    static constexpr const char* kWebAddress = "https://www.example.org/ravlin/";
    static constexpr const char* kUnavailable = "System Information Is Unavailable At This Time";
    static constexpr int kClientWidth = 5730, kClientHeight = 3555;

    // The opener is disabled while this window is open and enabled and shown
    // again when it closes. The System Information lookup happens below
    // systemRoot and ends in systemFolder ("": the Windows system folder),
    // which only tests change.
    explicit FrmAbout(ui::Form& opener, HKEY systemRoot = HKEY_LOCAL_MACHINE, std::string systemFolder = {});

    // Loads the window when it is not loaded yet and shows it, not modal.
    void open();

    void Form_Load();
    void Timer1_Timer();
    void cmdOK_Click();
    bool Form_Unload();  // true refuses the close
    void cmdSysInfo_Click();
    void Label1_MouseDown(const ui::MouseEvent& e);
    void Label1_Click();

    void StartSysInfo();
    // Reads one value of KeyRoot\KeyName into KeyVal; false, with KeyVal
    // empty, when the key cannot be opened or the value not read.
    static bool GetKeyValue(HKEY KeyRoot, const std::string& KeyName, const std::string& SubKeyRef, std::string& KeyVal,
                            const util::RegistryApi& api = util::registry());

    ui::Timer& Timer1() { return *timer1_; }
    HCURSOR linkCursor() const { return control(Label1).cursor(); }

protected:
    bool cancelUnload() override { return Form_Unload(); }

private:
    bool startProgram(const std::string& path);
    void showUnavailable();

    ui::Form& opener_;
    HKEY systemRoot_;
    std::string systemFolder_;
    ui::Timer* timer1_ = nullptr;
};

}  // namespace picker
