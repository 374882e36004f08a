#include "frm_about.h"

#include "effects.h"
#include "late_bound.h"
#include "module_path.h"
#include "mouse_hook.h"
#include "resource.h"
#include "system_calls.h"

#include <algorithm>
#include <vector>

namespace picker {

namespace {

using ui::ControlSpec;
using ui::Kind;

constexpr const char* kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* kLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
// Reading a value needs read rights only; a standard user is refused any
// request for write rights below HKEY_LOCAL_MACHINE.
constexpr REGSAM kKeyAccess = KEY_READ;
constexpr DWORD kValueBufferSize = 1024;

const ui::FontSpec kLinkFont{.face = "MS Sans Serif", .points = 8.25, .underline = true};

// OK comes first in the tab order; while it is disabled the focus stays on
// the form itself, so that Enter and Esc find no button to press.
// One control a row, its properties packed as in a form file.
// clang-format off
const ControlSpec kControls[] = {
    {.kind = Kind::CommandButton, .id = FrmAbout::cmdOK, .caption = "OK", .left = 4245, .top = 2625, .width = 1260,
     .height = 345, .tabIndex = 0, .defaultButton = true, .cancelButton = true, .enabled = false},
    {.kind = Kind::CommandButton, .id = FrmAbout::cmdSysInfo, .caption = "&System Info...", .left = 4260,
     .top = 3075, .width = 1245, .height = 345, .tabIndex = 1},
    {.kind = Kind::PictureBox, .id = FrmAbout::picIcon, .left = 240, .top = 240, .width = 540, .height = 540,
     .tabIndex = 2, .autoSize = true, .tabStop = false, .iconResource = IDI_RAVLIN, .accName = "Ravlin icon"},
    {.kind = Kind::Label, .id = FrmAbout::lblTitle, .caption = "Application Title", .left = 1050, .top = 240,
     .width = 3885, .height = 480, .tabIndex = 3, .fore = 0x00000000},
    {.kind = Kind::Label, .id = FrmAbout::lblVersion, .caption = "Version", .left = 1050, .top = 780,
     .width = 3885, .height = 225, .tabIndex = 4},
    {.kind = Kind::Label, .id = FrmAbout::lblDisclaimer,
     .caption = "To learn more about our other products, please visit the web site below.",
     .left = 255, .top = 2625, .width = 3870, .height = 420, .tabIndex = 5, .fore = 0x00000000, .wordWrap = true},
    {.kind = Kind::Label, .id = FrmAbout::Label1, .caption = FrmAbout::kWebAddress, .left = 225, .top = 3210,
     .width = 3765, .height = 285, .tabIndex = 6, .font = kLinkFont, .fore = FrmAbout::kLinkColor,
     .align = ui::Align::Center, .link = true, .cursorResource = IDC_POINTING_HAND},
};
// clang-format on

ui::FormSpec aboutFormSpec() {
    return ui::FormSpec{.caption = "About MyApp",
                        .clientWidth = FrmAbout::kClientWidth,
                        .clientHeight = FrmAbout::kClientHeight,
                        .border = ui::Border::FixedDialog,
                        .minMaxBoxes = false,
                        .taskbarButton = false,
                        .iconResource = IDI_RAVLIN,
                        // on the work area of the opener's monitor, never across two
                        .placement = ui::Placement::CentreScreen};
}

}  // namespace

// ------------------------------------------------------------- version ----

VersionNumbers versionNumbers(DWORD fileVersionMS, DWORD fileVersionLS) {
    return {HIWORD(fileVersionMS), LOWORD(fileVersionMS), LOWORD(fileVersionLS)};
}

std::string versionText(const VersionNumbers& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

std::optional<VersionNumbers> fileVersion(const std::wstring& path) {
    // version.dll is bound at the first look, in the About window: the
    // program's start does without it.
    static const auto infoSize =
        util::lateBound<decltype(&::GetFileVersionInfoSizeW)>("version.dll", "GetFileVersionInfoSizeW");
    static const auto readInfo =
        util::lateBound<decltype(&::GetFileVersionInfoW)>("version.dll", "GetFileVersionInfoW");
    static const auto query = util::lateBound<decltype(&::VerQueryValueW)>("version.dll", "VerQueryValueW");
    if (!infoSize || !readInfo || !query) return std::nullopt;
    DWORD ignored = 0;
    const DWORD size = infoSize(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> block(size);
    if (!readInfo(path.c_str(), 0, size, block.data())) return std::nullopt;
    void* fixed = nullptr;
    UINT length = 0;
    if (!query(block.data(), L"\\", &fixed, &length) || !fixed || length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    if (info->dwSignature != 0xFEEF04BD) return std::nullopt;
    return versionNumbers(info->dwFileVersionMS, info->dwFileVersionLS);
}

// ------------------------------------------------------------ registry ----

std::optional<std::string> keyValueText(DWORD type, std::span<const BYTE> data) {
    if (!data.empty() && data.back() == 0) data = data.first(data.size() - 1);
    switch (type) {
    case REG_SZ:
        return std::string(reinterpret_cast<const char*>(data.data()), data.size());
    case REG_DWORD: {
        // A number stored without any bytes has no digits to show; "&h"
        // alone would be no number at all.
        if (data.empty()) return std::string();
        std::string text = "&h";
        for (size_t i = data.size(); i-- > 0;) {
            text += "0123456789ABCDEF"[data[i] >> 4];
            text += "0123456789ABCDEF"[data[i] & 0x0F];
        }
        return text;
    }
    default:
        return std::nullopt;
    }
}

bool FrmAbout::GetKeyValue(HKEY KeyRoot, const std::string& KeyName, const std::string& SubKeyRef, std::string& KeyVal,
                           const util::RegistryApi& api) {
    const util::OpenedKey key = util::openKey(KeyRoot, KeyName.c_str(), kKeyAccess, api);
    if (key.status != ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    // A value of any type, in a buffer of at most 1024 bytes: a longer one is not read.
    const auto upToBuffer = [](DWORD, DWORD size) -> std::optional<DWORD> { return std::min(size, kValueBufferSize); };
    const util::ValueRead v = util::readValue(key.key.get(), SubKeyRef.c_str(), upToBuffer, 0, api);
    if (v.status != ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    if (auto text = keyValueText(v.type, v.bytes)) KeyVal = std::move(*text);
    return true;
}

bool isOrdinaryFile(const std::string& path) {
    if (!SystemCalls::FileExists(path)) return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// --------------------------------------------------------------- window ----

FrmAbout::FrmAbout(ui::Form& opener, HKEY systemRoot, std::string systemFolder)
    : ui::Form(aboutFormSpec()), opener_(opener), systemRoot_(systemRoot), systemFolder_(std::move(systemFolder)) {
    timer1_ = &addTimer(kTimer1, 10, false);
    timer1_->onTick = [this] { Timer1_Timer(); };
}

void FrmAbout::open() {
    if (!created()) Form_Load();
    show();
    SetFocus(hwnd());
}

void FrmAbout::Form_Load() {
    // Owned by the opener: no taskbar button, and always above it.
    create(kControls, opener_.hwnd());
    // The white half first, so that the grey half lies on top of it.
    addShape({.x1 = 105, .y1 = 2460, .x2 = 5654, .y2 = 2460, .color = 0x00FFFFFF, .widthPixels = 2});
    addShape({.x1 = 90, .y1 = 2445, .x2 = 5654, .y2 = 2445, .color = 0x00808080, .insideSolid = true});

    control(cmdOK).onClick = [this] { cmdOK_Click(); };
    control(cmdSysInfo).onClick = [this] { cmdSysInfo_Click(); };
    control(Label1).onMouseDown = [this](const ui::MouseEvent& e) { Label1_MouseDown(e); };
    control(Label1).onClick = [this] { Label1_Click(); };

    setCaption(std::string("About ") + kAppTitle);
    if (const auto v = fileVersion(util::modulePathW())) control(lblVersion).setText("Version " + versionText(*v));
    control(lblTitle).setText(kAppTitle);
    SetOnTop(hwnd());
}

void FrmAbout::Timer1_Timer() {
    // The first tick is the only one with work to do; a 1 ms timer left
    // running would cost CPU for as long as the window stays open.
    timer1_->setEnabled(false);
    ui::Control& ok = control(cmdOK);
    if (ok.enabled()) return;
    ok.setEnabled(true);
    // OK heads the tab order; it gets the focus it could not take while
    // disabled, unless the user has already put the focus elsewhere.
    if (GetFocus() == hwnd()) ok.setFocus();
}

void FrmAbout::cmdOK_Click() { unload(); }

bool FrmAbout::Form_Unload() {
    if (!control(cmdOK).enabled()) return true;
    opener_.setEnabled(true);
    opener_.show();
    return false;
}

void FrmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void FrmAbout::Label1_MouseDown(const ui::MouseEvent&) { control(Label1).setForeColor(kLinkPressedColor); }

void FrmAbout::Label1_Click() {
    SystemCalls::ShellOpen(kWebAddress);
    control(Label1).setForeColor(kLinkVisitedColor);
}

// ------------------------------------------------------ System Information ----

void FrmAbout::StartSysInfo() {
    std::string path;
    if (GetKeyValue(systemRoot_, kMsinfoKey, "PATH", path)) {
        if (!startProgram(path)) showUnavailable();
        return;
    }
    std::string folder;
    if (GetKeyValue(systemRoot_, kLocationKey, "MSINFO", folder)) {
        const std::string program = folder + "\\MSINFO32.EXE";
        if (isOrdinaryFile(program) && startProgram(program)) return;
    }
    // Windows 10 and 11 register the tool in neither place, yet keep it in
    // the system folder, where it has been since Windows 2000.
    std::string system = systemFolder_;
    if (system.empty()) {
        char buffer[MAX_PATH] = {};
        const UINT n = GetSystemDirectoryA(buffer, MAX_PATH);
        if (n > 0 && n < MAX_PATH) system.assign(buffer, n);
    }
    if (!system.empty()) {
        const std::string program = system + "\\msinfo32.exe";
        if (isOrdinaryFile(program) && startProgram(program)) return;
    }
    showUnavailable();
}

bool FrmAbout::startProgram(const std::string& text) {
    // The registry text names one program file. It is handed over as exactly
    // that file, never as a command line to be split at its spaces, which
    // could start a different program with the rest as its arguments.
    std::string path = text;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    if (path.empty() || path.find_first_of(std::string("\"\0", 2)) != std::string::npos) return false;
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!effects::current().createProcess(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                          nullptr, &startup, &process))
        return false;
    util::UniqueKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
    return true;
}

void FrmAbout::showUnavailable() { effects::current().messageBox(hwnd(), kUnavailable, kAppTitle, MB_OK); }

}  // namespace picker
