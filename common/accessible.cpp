#include "accessible.h"

#include "control.h"
#include "form.h"
#include "late_bound.h"

#include <oleacc.h>

#include <algorithm>

// The interface ids come from the headers' own declarations: oleacc's
// import library offers IID_IAccessible as a function, not as data.
//
// oleacc and oleaut32 are bound when a screen reader first asks for an
// object: a program nobody reads aloud never loads them.

namespace ui {

namespace {

BSTR toBstr(const std::string& s) {
    static const auto allocString =
        util::lateBound<decltype(&::SysAllocStringLen)>("oleaut32.dll", "SysAllocStringLen");
    if (!allocString) return nullptr;
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    BSTR b = allocString(nullptr, static_cast<UINT>(n));
    if (b && n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), b, n);
    return b;
}

std::wstring widen(const std::string& s) {
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// From oleacc.h, written out: including it with initguid.h would define
// every one of its ids here.
constexpr GUID kAccPropServices = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kIidAccPropServices = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kPropName = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
constexpr GUID kPropRole = {0xcb905ff2, 0x7bd1, 0x4c05, {0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70}};
constexpr DWORD kClient = static_cast<DWORD>(OBJID_CLIENT);

// The system's annotation service, made at the first annotation on the
// thread that answers screen readers, and kept for the program's life.
IAccPropServices* propServices() {
    static IAccPropServices* const services = [] {
        IAccPropServices* made = nullptr;
        if (FAILED(CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIidAccPropServices,
                                    reinterpret_cast<void**>(&made))))
            return static_cast<IAccPropServices*>(nullptr);
        return made;
    }();
    return services;
}

bool isNative(const Control& c) {
    return c.kind() == Kind::TextBox || c.kind() == Kind::CheckBox || c.kind() == Kind::OptionButton ||
           c.kind() == Kind::CommandButton;
}

bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// VariantInit's whole work, done here: an out-parameter starts empty
// whatever it held.
void emptyVariant(VARIANT* v) { v->vt = VT_EMPTY; }

// The control's own object. It outlives its control only as long as a
// client holds it; from then on every call says the object is gone.
class AccessibleControl final : public IAccessible {
public:
    explicit AccessibleControl(Control& c) : control_(&c) {
        // The system's object for the same window: where it is, its parent,
        // what lies around it.
        static const auto createStandard =
            util::lateBound<decltype(&::CreateStdAccessibleObject)>("oleacc.dll", "CreateStdAccessibleObject");
        if (createStandard)
            createStandard(c.hwnd(), OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard_));
    }
    AccessibleControl(const AccessibleControl&) = delete;
    AccessibleControl& operator=(const AccessibleControl&) = delete;

    void disconnect() {
        control_ = nullptr;
        if (standard_) standard_->Release();
        standard_ = nullptr;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            disconnect();
            delete this;
        }
        return static_cast<ULONG>(n);
    }

    // IDispatch: clients use the interface's own methods.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible: what the control says of itself.
    STDMETHODIMP get_accName(VARIANT child, BSTR* name) override {
        return text(child, name, [](const Control& c) { return c.accessibleName(); });
    }
    STDMETHODIMP get_accValue(VARIANT child, BSTR* value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!isSelf(child)) return E_INVALIDARG;
        const auto v = control_->accessibleValue();
        if (!v) return DISP_E_MEMBERNOTFOUND;
        *value = toBstr(*v);
        return S_OK;
    }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override {
        return number(child, role, [](const Control& c) { return accessibleRole(c); });
    }
    STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override {
        return number(child, state, [](const Control& c) { return accessibleState(c); });
    }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!isSelf(child)) return E_INVALIDARG;
        const std::string a = accessibleDefaultAction(*control_);
        if (a.empty()) return DISP_E_MEMBERNOTFOUND;
        *action = toBstr(a);
        return S_OK;
    }
    STDMETHODIMP accDoDefaultAction(VARIANT child) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!isSelf(child)) return E_INVALIDARG;
        if (accessibleDefaultAction(*control_).empty()) return DISP_E_MEMBERNOTFOUND;
        if (!control_->enabled()) return E_FAIL;
        // Posted, as the system's own objects do: the action runs once the
        // client's call has returned, never inside it.
        PostMessageA(control_->hwnd(), BM_CLICK, 0, 0);
        return S_OK;
    }
    STDMETHODIMP get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        emptyVariant(focus);
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (GetFocus() == control_->hwnd()) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
        }
        return S_OK;
    }
    STDMETHODIMP get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        emptyVariant(selection);
        return control_ ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return control_ ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accChild(VARIANT, IDispatch** child) override {
        if (!child) return E_POINTER;
        *child = nullptr;
        return control_ ? E_INVALIDARG : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* description) override {
        return text(child, description, [](const Control& c) { return c.accessibleDescription(); });
    }
    STDMETHODIMP get_accHelp(VARIANT child, BSTR* text) override { return nothing(child, text); }
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return control_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // The rest is the system's: where the control is and what is around it.
    STDMETHODIMP get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        return standard_ ? standard_->get_accParent(parent) : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        if (!keys) return E_POINTER;
        *keys = nullptr;
        return standard_ ? standard_->get_accKeyboardShortcut(child, keys) : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP accSelect(long flags, VARIANT child) override {
        return standard_ ? standard_->accSelect(flags, child) : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!x || !y || !w || !h) return E_POINTER;
        if (!isSelf(child)) return E_INVALIDARG;
        RECT r{};
        GetWindowRect(control_->hwnd(), &r);
        *x = r.left;
        *y = r.top;
        *w = r.right - r.left;
        *h = r.bottom - r.top;
        return S_OK;
    }
    STDMETHODIMP accNavigate(long dir, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        emptyVariant(end);
        return standard_ ? standard_->accNavigate(dir, start, end) : CO_E_OBJNOTCONNECTED;
    }
    STDMETHODIMP accHitTest(long x, long y, VARIANT* child) override {
        if (!child) return E_POINTER;
        emptyVariant(child);
        if (!control_) return CO_E_OBJNOTCONNECTED;
        RECT r{};
        GetWindowRect(control_->hwnd(), &r);
        if (!PtInRect(&r, POINT{x, y})) return S_FALSE;
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }

private:
    template <class F>
    HRESULT text(const VARIANT& child, BSTR* out, F read) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!isSelf(child)) return E_INVALIDARG;
        const std::string s = read(*control_);
        if (s.empty()) return S_FALSE;
        *out = toBstr(s);
        return S_OK;
    }
    template <class F>
    HRESULT number(const VARIANT& child, VARIANT* out, F read) {
        if (!out) return E_POINTER;
        emptyVariant(out);
        if (!control_) return CO_E_OBJNOTCONNECTED;
        if (!isSelf(child)) return E_INVALIDARG;
        out->vt = VT_I4;
        out->lVal = read(*control_);
        return S_OK;
    }
    HRESULT nothing(const VARIANT& child, BSTR* out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!control_) return CO_E_OBJNOTCONNECTED;
        return isSelf(child) ? S_FALSE : E_INVALIDARG;
    }

    LONG refs_ = 1;
    Control* control_;
    IAccessible* standard_ = nullptr;
};

}  // namespace

namespace screen_reader {

Table real() {
    Table t;
    t.resultFromObject = [](REFIID riid, WPARAM wp, IUnknown* object) -> LRESULT {
        static const auto call = util::lateBound<decltype(&::LresultFromObject)>("oleacc.dll", "LresultFromObject");
        return call ? call(riid, wp, object) : E_NOTIMPL;
    };
    t.annotateName = [](HWND w, const std::wstring& name) -> HRESULT {
        IAccPropServices* services = propServices();
        return services ? services->SetHwndPropStr(w, kClient, CHILDID_SELF, kPropName, name.c_str()) : E_NOINTERFACE;
    };
    t.annotateRole = [](HWND w, long role) -> HRESULT {
        IAccPropServices* services = propServices();
        if (!services) return E_NOINTERFACE;
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = role;
        return services->SetHwndProp(w, kClient, CHILDID_SELF, kPropRole, v);
    };
    t.clearAnnotations = [](HWND w) -> HRESULT {
        IAccPropServices* services = propServices();
        const MSAAPROPID props[] = {kPropName, kPropRole};
        return services ? services->ClearHwndProps(w, kClient, CHILDID_SELF, props, 2) : E_NOINTERFACE;
    };
    return t;
}

Table& current() {
    static Table t = real();
    return t;
}

}  // namespace screen_reader

long accessibleRole(const Control& c) {
    switch (c.kind()) {
    case Kind::Label:
        return c.spec().link ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT;
    case Kind::PictureBox:
    case Kind::ImageBox:
        // A picture that does something when clicked is read as a button.
        return c.onClick ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_GRAPHIC;
    case Kind::TextBox:
        return ROLE_SYSTEM_TEXT;
    case Kind::CheckBox:
        return ROLE_SYSTEM_CHECKBUTTON;
    case Kind::OptionButton:
        return ROLE_SYSTEM_RADIOBUTTON;
    case Kind::CommandButton:
        return ROLE_SYSTEM_PUSHBUTTON;
    }
    return ROLE_SYSTEM_CLIENT;
}

long accessibleState(const Control& c) {
    long s = 0;
    const HWND w = c.hwnd();
    if (!IsWindowVisible(w)) s |= STATE_SYSTEM_INVISIBLE;
    if (c.offClient()) s |= STATE_SYSTEM_OFFSCREEN;
    if (!IsWindowEnabled(w)) s |= STATE_SYSTEM_UNAVAILABLE;
    if (c.focusable()) s |= STATE_SYSTEM_FOCUSABLE;
    if (GetFocus() == w) s |= STATE_SYSTEM_FOCUSED;
    if ((c.kind() == Kind::CheckBox || c.kind() == Kind::OptionButton) && c.value()) {
        s |= STATE_SYSTEM_CHECKED;
        if (c.spec().graphical) s |= STATE_SYSTEM_PRESSED;
    }
    if (c.kind() == Kind::Label) s |= c.spec().link ? STATE_SYSTEM_LINKED : STATE_SYSTEM_READONLY;
    if (c.kind() == Kind::TextBox && (GetWindowLongPtrA(w, GWL_STYLE) & ES_READONLY)) s |= STATE_SYSTEM_READONLY;
    return s;
}

std::string accessibleDefaultAction(const Control& c) {
    switch (c.kind()) {
    case Kind::Label:
        return c.spec().link && c.onClick ? "Jump" : "";
    case Kind::PictureBox:
    case Kind::ImageBox:
        return c.onClick ? "Press" : "";
    case Kind::CheckBox:
        return c.value() ? "Uncheck" : "Check";
    case Kind::OptionButton:
        return "Check";
    case Kind::CommandButton:
        return "Press";
    case Kind::TextBox:
        return "";
    }
    return "";
}

std::string withoutAccessKeyMarks(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

namespace {

// What the system's own object lacks: the layer's name for the control, and
// for a check box drawn as a push button, that it is a check box.
HRESULT annotate(const Control& c, const std::string& name) {
    auto& calls = screen_reader::current();
    HRESULT hr = calls.annotateName(c.hwnd(), widen(name));
    if (FAILED(hr) || c.kind() != Kind::CheckBox || !c.spec().graphical) return hr;
    hr = calls.annotateRole(c.hwnd(), accessibleRole(c));
    // Half an annotation would leave a name on an object read wrongly.
    if (FAILED(hr)) calls.clearAnnotations(c.hwnd());
    return hr;
}

}  // namespace

LRESULT answerGetObject(Control& c, WPARAM wp, LPARAM lp) {
    // The object id arrives as a DWORD in the low half of lParam.
    const bool client = static_cast<LONG>(static_cast<DWORD>(lp)) == OBJID_CLIENT;
    if (!client && !isNative(c)) return 0;
    // Handing the object out, and the annotation service, go through COM,
    // which this thread may not have started yet; once started, it stays
    // for the program's life.
    static const bool comReady = SUCCEEDED(CoInitialize(nullptr));
    (void)comReady;
    // Annotated at the first question of any client (UI Automation asks
    // with ids of its own), so that the system's object has it from the start.
    if (isNative(c) && c.annotation_ == Control::Annotation::NotAsked) {
        const std::string name = c.accessibleName();
        if (SUCCEEDED(annotate(c, name))) {
            c.annotation_ = Control::Annotation::Given;
            c.annotatedName_ = name;
        } else {
            c.annotation_ = Control::Annotation::Refused;
        }
    }
    if (c.annotation_ == Control::Annotation::Given || !client) return 0;
    if (!c.accessible_) c.accessible_ = static_cast<IAccessible*>(new AccessibleControl(c));
    const LRESULT r = screen_reader::current().resultFromObject(__uuidof(IAccessible), wp, c.accessible_);
    // A failure passed on would tell the client the window has no object at
    // all; 0 lets the system give its own.
    return r < 0 ? 0 : r;
}

void refreshAnnotation(Control& c) {
    if (c.annotation_ != Control::Annotation::Given) return;
    const std::string name = c.accessibleName();
    if (name == c.annotatedName_) return;
    if (SUCCEEDED(screen_reader::current().annotateName(c.hwnd(), widen(name)))) c.annotatedName_ = name;
}

void clearAnnotation(Control& c) {
    if (c.annotation_ != Control::Annotation::Given) return;
    screen_reader::current().clearAnnotations(c.hwnd());
    c.annotation_ = Control::Annotation::NotAsked;
    c.annotatedName_.clear();
}

void releaseAccessible(IUnknown*& object) {
    if (!object) return;
    static_cast<AccessibleControl*>(static_cast<IAccessible*>(object))->disconnect();
    object->Release();
    object = nullptr;
}

void raiseEvent(DWORD event, HWND wnd) {
    if (wnd) NotifyWinEvent(event, wnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace ui
