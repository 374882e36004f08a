// What a screen reader reads of the layer's controls under Wine, through
// AccessibleObjectFromWindow: roles, names, values, states, default actions
// and the WinEvents that tell of changes.
#include "accessible.h"
#include "test_support.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace ui;
using testing_support::readAccessible;
using testing_support::settle;

namespace {

// clang-format off
enum { kLabel = 100, kLink, kPicture, kImage, kClickImage, kFieldLabel, kText, kCheck, kToggle, kOptA, kOptB,
       kPush, kHeaded, kSmallOpt };
// clang-format on

// clang-format off
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .id = kLabel, .caption = "Plain words", .left = 120, .top = 120, .width = 1500,
     .height = 255, .tabIndex = 0},
    {.kind = Kind::Label, .id = kLink, .caption = "https://www.example.org/", .left = 120, .top = 480,
     .width = 2500, .height = 255, .tabIndex = 1, .link = true},
    {.kind = Kind::PictureBox, .id = kPicture, .left = 120, .top = 840, .width = 300, .height = 300,
     .tabIndex = 2, .border = true, .accName = "Swatch"},
    {.kind = Kind::ImageBox, .id = kImage, .left = 600, .top = 840, .width = 480, .height = 480, .tabIndex = 3,
     .accName = "Gray"},
    {.kind = Kind::ImageBox, .id = kClickImage, .left = 1200, .top = 840, .width = 480, .height = 480,
     .tabIndex = 4, .accName = "Warning", .focusCueFor = kSmallOpt},
    {.kind = Kind::Label, .id = kFieldLabel, .caption = "Tooltip in Tray:", .left = 120, .top = 1440,
     .width = 1500, .height = 255, .tabIndex = 5},
    {.kind = Kind::TextBox, .id = kText, .caption = "typed", .left = 120, .top = 1700, .width = 1500,
     .height = 300, .tabIndex = 6},
    {.kind = Kind::CheckBox, .id = kCheck, .caption = "&Flash", .left = 3000, .top = 120, .width = 1200,
     .height = 300, .tabIndex = 7},
    {.kind = Kind::CheckBox, .id = kToggle, .caption = "\xDA", .left = 3000, .top = 480, .width = 870,
     .height = 300, .tabIndex = 8, .graphical = true, .accName = "Expand"},
    {.kind = Kind::OptionButton, .id = kOptA, .caption = "= &&H Style", .left = 3000, .top = 840, .width = 1500,
     .height = 300, .tabIndex = 9, .value = true},
    {.kind = Kind::OptionButton, .id = kOptB, .caption = "Option1", .left = 3000, .top = 1200, .width = 1500,
     .height = 300, .tabIndex = 10, .accName = "Question"},
    {.kind = Kind::CommandButton, .id = kPush, .caption = "&System Info...", .left = 3000, .top = 1560,
     .width = 1500, .height = 330, .tabIndex = 11},
    {.kind = Kind::Label, .id = kHeaded, .caption = "Jane Doe", .left = 3000, .top = 2000, .width = 1500,
     .height = 255, .tabIndex = 12, .accName = "Name"},
    {.kind = Kind::OptionButton, .id = kSmallOpt, .caption = "Option1", .left = 1300, .top = 1330, .width = 255,
     .height = 255, .tabIndex = 13, .value = true, .group = 1},
};
// clang-format on

class Accessible : public ::testing::Test {
protected:
    void SetUp() override {
        form.create(kControls);
        form.control(kLink).onClick = [this] { ++linkClicks; };
        form.control(kClickImage).onClick = [this] { ++imageClicks; };
        form.show();
        settle();
    }
    HWND wnd(int id) { return form.control(id).hwnd(); }

    Form form{FormSpec{.caption = "Accessible test",
                       .clientWidth = 5000,
                       .clientHeight = 2600,
                       .placement = Placement::At,
                       .left = 600,
                       .top = 600}};
    int linkClicks = 0, imageClicks = 0;
};

}  // namespace

TEST_F(Accessible, EveryControlHasItsRoleNameAndValue) {
    const struct {
        int id;
        long role;
        const char* name;
        const char* value;  // null: none
        const char* action;
    } rows[] = {
        {kLabel, ROLE_SYSTEM_STATICTEXT, "Plain words", nullptr, ""},
        {kLink, ROLE_SYSTEM_LINK, "https://www.example.org/", nullptr, "Jump"},
        {kPicture, ROLE_SYSTEM_GRAPHIC, "Swatch", nullptr, ""},
        {kImage, ROLE_SYSTEM_GRAPHIC, "Gray", nullptr, ""},
        {kClickImage, ROLE_SYSTEM_PUSHBUTTON, "Warning", nullptr, "Press"},
        {kFieldLabel, ROLE_SYSTEM_STATICTEXT, "Tooltip in Tray:", nullptr, ""},
        // Named by the label made just before it.
        {kText, ROLE_SYSTEM_TEXT, "Tooltip in Tray:", "typed", ""},
        {kCheck, ROLE_SYSTEM_CHECKBUTTON, "Flash", nullptr, "Check"},
        {kToggle, ROLE_SYSTEM_CHECKBUTTON, "Expand", nullptr, "Check"},
        {kOptA, ROLE_SYSTEM_RADIOBUTTON, "= &H Style", nullptr, "Check"},
        {kOptB, ROLE_SYSTEM_RADIOBUTTON, "Question", nullptr, "Check"},
        {kPush, ROLE_SYSTEM_PUSHBUTTON, "System Info...", nullptr, "Press"},
        // A value label is named by its heading and reads its text as value.
        {kHeaded, ROLE_SYSTEM_STATICTEXT, "Name", "Jane Doe", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto read = readAccessible(wnd(row.id));
        ASSERT_TRUE(read.found) << "AccessibleObjectFromWindow found nothing";
        EXPECT_EQ(testing_support::roleName(read.role), testing_support::roleName(row.role));
        EXPECT_EQ(read.name, row.name);
        EXPECT_EQ(read.hasValue, row.value != nullptr);
        if (row.value) {
            EXPECT_EQ(read.value, row.value);
        }
        EXPECT_EQ(read.defaultAction, row.action);
    }
}

TEST_F(Accessible, StatesFollowFocusChecksAndAvailability) {
    const auto has = [&](int id, long bits) { return (readAccessible(wnd(id)).state & bits) == bits; };
    form.control(kLink).setFocus();
    EXPECT_TRUE(has(kLink, STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_LINKED));
    EXPECT_FALSE(has(kLabel, STATE_SYSTEM_FOCUSABLE));
    EXPECT_TRUE(has(kLabel, STATE_SYSTEM_READONLY));
    EXPECT_FALSE(has(kText, STATE_SYSTEM_FOCUSED));
    form.control(kText).setFocus();
    EXPECT_TRUE(has(kText, STATE_SYSTEM_FOCUSED));
    EXPECT_TRUE(has(kOptA, STATE_SYSTEM_CHECKED));
    EXPECT_FALSE(has(kOptB, STATE_SYSTEM_CHECKED));
    form.control(kOptB).setValue(true);
    EXPECT_TRUE(has(kOptB, STATE_SYSTEM_CHECKED));
    EXPECT_FALSE(has(kOptA, STATE_SYSTEM_CHECKED));
    EXPECT_FALSE(has(kToggle, STATE_SYSTEM_PRESSED));
    form.control(kToggle).setValue(true);
    EXPECT_TRUE(has(kToggle, STATE_SYSTEM_PRESSED | STATE_SYSTEM_CHECKED));
    EXPECT_EQ(readAccessible(wnd(kToggle)).defaultAction, "Uncheck");
    form.control(kPush).setEnabled(false);
    EXPECT_TRUE(has(kPush, STATE_SYSTEM_UNAVAILABLE));
}

TEST_F(Accessible, DefaultActionsClickLikeTheMouse) {
    EXPECT_EQ(testing_support::doDefaultAction(wnd(kLink)), S_OK);
    EXPECT_EQ(testing_support::doDefaultAction(wnd(kClickImage)), S_OK);
    settle();
    EXPECT_EQ(linkClicks, 1);
    EXPECT_EQ(imageClicks, 1);
    EXPECT_NE(testing_support::doDefaultAction(wnd(kLabel)), S_OK) << "plain words do nothing";
    settle();
    EXPECT_EQ(linkClicks, 1);
}

TEST_F(Accessible, ChangesAreToldWithWinEvents) {
    {
        testing_support::WinEventRecorder events(wnd(kHeaded));
        form.control(kHeaded).setText("John Roe");
        EXPECT_EQ(events.count(EVENT_OBJECT_VALUECHANGE), 1);
    }
    {
        testing_support::WinEventRecorder events(wnd(kLabel));
        form.control(kLabel).setText("Other words");
        EXPECT_EQ(events.count(EVENT_OBJECT_NAMECHANGE), 1);
    }
    {
        testing_support::WinEventRecorder events(wnd(kToggle));
        form.control(kToggle).setAccessibleName("Compact");
        form.control(kToggle).setAccessibleName("Compact");
        EXPECT_EQ(events.count(EVENT_OBJECT_NAMECHANGE), 1) << "only a real change is told";
        EXPECT_EQ(readAccessible(wnd(kToggle)).name, "Compact");
        form.control(kToggle).setValue(true);
        EXPECT_GE(events.count(EVENT_OBJECT_STATECHANGE), 1);
    }
    {
        testing_support::WinEventRecorder events(wnd(kOptB));
        form.control(kOptB).setValue(true);
        EXPECT_GE(events.count(EVENT_OBJECT_STATECHANGE), 1);
    }
    {
        form.control(kText).setFocus();
        testing_support::WinEventRecorder events(wnd(kLink));
        form.control(kLink).setFocus();
        EXPECT_GE(events.count(EVENT_OBJECT_FOCUS), 1);
    }
}

TEST_F(Accessible, DialogCodesTellLabelsFromLinks) {
    EXPECT_EQ(SendMessageA(wnd(kLabel), WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    EXPECT_EQ(SendMessageA(wnd(kImage), WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    EXPECT_TRUE(SendMessageA(wnd(kLink), WM_GETDLGCODE, 0, 0) & DLGC_BUTTON);
}

TEST_F(Accessible, AnObjectHeldPastItsWindowSaysSoInsteadOfCrashing) {
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(wnd(kLink), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&acc)),
              S_OK);
    DestroyWindow(form.hwnd());
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_TRUE(FAILED(acc->get_accName(self, &name)));
    EXPECT_EQ(name, nullptr);
    acc->Release();
}

namespace {

// The annotation service as a recorder: what each window was given.
struct AnnotationRecorder {
    explicit AnnotationRecorder(HRESULT nameAnswer = S_OK, HRESULT roleAnswer = S_OK) {
        auto& t = screen_reader::current();
        t.annotateName = [this, nameAnswer](HWND w, const std::wstring& name) {
            names.emplace_back(w, name);
            return nameAnswer;
        };
        t.annotateRole = [this, roleAnswer](HWND w, long role) {
            roles.emplace_back(w, role);
            return roleAnswer;
        };
        t.clearAnnotations = [this](HWND w) {
            cleared.push_back(w);
            return S_OK;
        };
    }
    std::vector<std::wstring> namesOf(HWND w) const {
        std::vector<std::wstring> out;
        for (const auto& [wnd, name] : names)
            if (wnd == w) out.push_back(name);
        return out;
    }

    screen_reader::Override seam;
    std::vector<std::pair<HWND, std::wstring>> names;
    std::vector<std::pair<HWND, long>> roles;
    std::vector<HWND> cleared;
};

LRESULT askForObject(HWND w, LONG id = OBJID_CLIENT) {
    return SendMessageA(w, WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<DWORD>(id)));
}

constexpr LONG kUiAutomationRoot = -25;  // UiaRootObjectId, UI Automation's first question

// The native controls of the form, with the names the layer gives them.
const struct {
    int id;
    const wchar_t* name;
    long role;  // annotated role, 0 for none
} kNativeRows[] = {
    {kText, L"Tooltip in Tray:", 0},
    {kCheck, L"Flash", 0},
    {kToggle, L"Expand", ROLE_SYSTEM_CHECKBUTTON},  // a check box drawn as a push button
    {kOptA, L"= &H Style", 0},
    {kOptB, L"Question", 0},
    {kPush, L"System Info...", 0},
    {kSmallOpt, L"Option1", 0},
};

}  // namespace

// Native controls keep the system's object (UI Automation's text pattern of a
// text box lives there), given the layer's name by annotation once, at the
// first question of any client; the layer's own controls keep their objects.
TEST_F(Accessible, NativeControlsKeepTheSystemsObjectAnnotatedWithTheLayersName) {
    AnnotationRecorder annotations;
    EXPECT_EQ(askForObject(wnd(kPush), kUiAutomationRoot), 0);
    EXPECT_EQ(annotations.namesOf(wnd(kPush)), std::vector<std::wstring>{L"System Info..."});
    for (const auto& row : kNativeRows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(askForObject(wnd(row.id)), 0) << "the system's object answers";
        EXPECT_EQ(askForObject(wnd(row.id)), 0);
        EXPECT_EQ(annotations.namesOf(wnd(row.id)), std::vector<std::wstring>{row.name}) << "given once";
        std::vector<std::pair<HWND, long>> roles;
        for (const auto& r : annotations.roles)
            if (r.first == wnd(row.id)) roles.push_back(r);
        EXPECT_EQ(roles.size(), row.role ? 1u : 0u);
        if (row.role && !roles.empty()) {
            EXPECT_EQ(testing_support::roleName(roles[0].second), testing_support::roleName(row.role));
        }
    }
    for (int id : {kLabel, kLink, kPicture, kClickImage, kHeaded}) {
        SCOPED_TRACE(id);
        const auto read = readAccessible(wnd(id));
        EXPECT_TRUE(read.found);
        EXPECT_EQ(read.name, form.control(id).accessibleName()) << "the layer's own object";
        EXPECT_TRUE(annotations.namesOf(wnd(id)).empty());
    }
    EXPECT_TRUE(annotations.cleared.empty());
}

TEST_F(Accessible, AnAnnotatedNameFollowsTheControlAndGoesWithItsWindow) {
    AnnotationRecorder annotations;
    for (const auto& row : kNativeRows) askForObject(wnd(row.id));
    annotations.names.clear();
    form.control(kToggle).setAccessibleName("Compact");
    form.control(kToggle).setAccessibleName("Compact");
    form.control(kPush).setText("&Other");
    form.control(kFieldLabel).setText("New label:");  // names the text box after it
    form.control(kText).setText("typed again");       // a text box's own text is no name
    form.control(kCheck).setText("&Flash");           // the same name
    const std::vector<std::pair<HWND, std::wstring>> expected = {
        {wnd(kToggle), L"Compact"}, {wnd(kPush), L"Other"}, {wnd(kText), L"New label:"}};
    EXPECT_EQ(annotations.names, expected);

    std::vector<HWND> natives;
    for (const auto& row : kNativeRows) natives.push_back(wnd(row.id));
    DestroyWindow(form.hwnd());
    std::sort(natives.begin(), natives.end());
    std::sort(annotations.cleared.begin(), annotations.cleared.end());
    EXPECT_EQ(annotations.cleared, natives) << "each annotated window's annotation is cleared once";
}

// Where the annotation service refuses (Wine's does), or takes the name but
// not the role, a native control is read through the layer's own object.
TEST_F(Accessible, WhereTheAnnotationIsRefusedTheLayersOwnObjectNamesNativeControls) {
    const struct {
        const char* what;
        HRESULT nameAnswer, roleAnswer;
        int id;
        long role;
        const char* name;
    } rows[] = {
        {"name refused", E_NOTIMPL, S_OK, kOptB, ROLE_SYSTEM_RADIOBUTTON, "Question"},
        {"name refused", E_FAIL, S_OK, kText, ROLE_SYSTEM_TEXT, "Tooltip in Tray:"},
        {"role refused", S_OK, E_INVALIDARG, kToggle, ROLE_SYSTEM_CHECKBUTTON, "Expand"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        AnnotationRecorder annotations(row.nameAnswer, row.roleAnswer);
        const auto read = readAccessible(wnd(row.id));
        ASSERT_TRUE(read.found);
        EXPECT_EQ(testing_support::roleName(read.role), testing_support::roleName(row.role));
        EXPECT_EQ(read.name, row.name);
        const auto again = readAccessible(wnd(row.id));
        EXPECT_EQ(again.name, row.name);
        EXPECT_EQ(annotations.namesOf(wnd(row.id)).size(), 1u) << "asked once, then the layer answers";
        const bool halfGiven = SUCCEEDED(row.nameAnswer);
        EXPECT_EQ(annotations.cleared, halfGiven ? std::vector<HWND>{wnd(row.id)} : std::vector<HWND>{})
            << "a name given without its role is taken back";
        form.control(row.id).setAccessibleName("Renamed");
        EXPECT_EQ(annotations.namesOf(wnd(row.id)).size(), 1u) << "no annotation to follow";
        EXPECT_EQ(readAccessible(wnd(row.id)).name, "Renamed");
    }
}

// An object that cannot be handed out is answered with 0, so that the client
// gets the system's object rather than being told there is none.
TEST_F(Accessible, AnObjectThatCannotBeHandedOutLeavesTheSystemsObject) {
    AnnotationRecorder annotations(E_NOTIMPL);
    screen_reader::current().resultFromObject = [](REFIID, WPARAM, IUnknown*) -> LRESULT { return E_OUTOFMEMORY; };
    for (int id : {kLabel, kLink, kPicture, kText, kPush}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(askForObject(wnd(id)), 0);
        EXPECT_TRUE(readAccessible(wnd(id)).found) << "the system's object";
    }
}

TEST(AccessKeyMarks, AreNotRead) {
    const struct {
        const char* caption;
        const char* read;
    } rows[] = {{"&System Info...", "System Info..."},
                {"= &&H Style", "= &H Style"},
                {"Plain", "Plain"},
                {"End &", "End "},
                {"&&&Both", "&Both"},
                {"", ""}};
    for (const auto& row : rows) EXPECT_EQ(withoutAccessKeyMarks(row.caption), row.read) << row.caption;
}
