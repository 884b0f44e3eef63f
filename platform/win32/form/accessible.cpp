/*
 * Answers a screen reader's WM_GETOBJECT for a window's client by wrapping the accessible object
 * Windows makes for that window in ToldObject. The wrapper answers name, description, role, state
 * and default action of the window itself from the AccessibleSide stored as a window property, and
 * forwards everything else to Windows' object. The system calls are looked up once, on first use,
 * through System. AnswerGetObject stores the side on the window before handing the wrapper out,
 * and ForgetAccessibleSide removes it; after that the overriding answers return an error instead
 * of asking the side. The wrapper owns one reference to Windows' object and releases it with its
 * own last reference.
 */
#include "platform/win32/form/accessible.h"
#include "platform/win32/form/accessible_interface.h"

#include <atomic>
#include <string>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Property name under which AnswerGetObject stores the AccessibleSide pointer; Told and Gone read
// it back, so its presence is what marks the window as still answering.
constexpr const wchar_t* kSideProperty = L"VelorinMenuAccessible";

// The calls of the system's libraries, loaded at the first question: most runs are never
// asked.
struct Library {
    // Each entry stays null when its library or export is missing; System fills them once.
    LRESULT(WINAPI* resultFromObject)(REFIID, WPARAM, IUnknown*) = nullptr;
    HRESULT(WINAPI* createStandard)(HWND, LONG, REFIID, void**) = nullptr;
    BSTR(WINAPI* allocText)(const OLECHAR*) = nullptr;
    // Not part of Complete: without it COM is only left uninitialised here, and the other calls
    // are still usable.
    HRESULT(WINAPI* initialise)(void*, DWORD) = nullptr;
    // Only the three calls the answers need; AnswerGetObject makes no wrapper without them, so
    // GiveText calls allocText unchecked.
    bool Complete() const {
        return resultFromObject != nullptr && createStandard != nullptr && allocText != nullptr;
    }
};

template <class F>
void Load(HMODULE module, const char* name, F& call) {
    if (module != nullptr) {
        // Goes through a plain function pointer type between GetProcAddress's result and F; a null
        // module leaves the call null.
        call = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    }
}

const Library& System() {
    // A function-local static, so the libraries load and COM is initialised once, on the first
    // call, by the language's rules for such statics; later calls return the same table.
    static const Library library = [] {
        Library l;
        // The libraries are not freed here, so the looked-up pointers stay usable.
        HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
        HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
        HMODULE ole = LoadLibraryW(L"ole32.dll");
        Load(oleacc, "LresultFromObject", l.resultFromObject);
        Load(oleacc, "CreateStdAccessibleObject", l.createStandard);
        Load(oleaut, "SysAllocString", l.allocText);
        Load(ole, "CoInitializeEx", l.initialise);
        // The object is handed over through COM, which this thread then needs.
        if (l.initialise != nullptr) {
            // The result is not checked: a thread already initialised for COM keeps its own
            // setting.
            l.initialise(nullptr, 0x2 /* COINIT_APARTMENTTHREADED */);
        }
        return l;
    }();
    return library;
}

// True only for the child number that means the object itself; a list entry's number or any other
// VARIANT type is not self.
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == kSelf;
}

// Hands back a new BSTR that the reader owns and frees, made from the program's narrow text after
// Widen.
HRESULT GiveText(const std::string& text, BSTR* out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = System().allocText(Widen(text).c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Roles and states go to the reader as VT_I4 numbers.
HRESULT GiveNumber(long value, VARIANT* out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

// Maps the program's kinds to the interface's role numbers; Default gives 0, but get_accRole
// checks for Default first and asks Windows' object instead.
long RoleNumber(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Button:
            return kRolePushButton;
        case AccessibleRole::CheckButton:
            return kRoleCheckButton;
        case AccessibleRole::Link:
            return kRoleLink;
        case AccessibleRole::Text:
            return kRoleStaticText;
        case AccessibleRole::List:
            return kRoleList;
        case AccessibleRole::Default:
            break;
    }
    return 0;
}

// Windows' own object of the window, with the window's side answering for the window itself
// (its children, place, parent and the rest are Windows' own).
class ToldObject final : public AccessibleInterface {
  public:
    // Takes over one reference to `standard`, released when this object's count reaches zero.
    ToldObject(HWND hwnd, AccessibleInterface* standard) : hwnd_(hwnd), standard_(standard) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        // Only these three identifiers are answered by the wrapper itself, so a reader asking for
        // any of them reaches the overriding methods.
        if (IsEqualIID(id, kUnknownId) || IsEqualIID(id, kDispatchId) ||
            IsEqualIID(id, kAccessibleId)) {
            *out = static_cast<AccessibleInterface*>(this);
            AddRef();
            return S_OK;
        }
        // The window, the children's enumeration: Windows' object knows them.
        return standard_->QueryInterface(id, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    // The count is atomic because readers may call from other threads; the last Release drops
    // Windows' object and then deletes itself, reading no member afterwards.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --count_;
        if (left == 0) {
            standard_->Release();
            delete this;
        }
        return left;
    }

    // The IDispatch calls go to Windows' object, so a late-bound caller gets Windows' own answers,
    // not the overriding ones.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument) override {
        return standard_->Invoke(member, id, locale, flags, params, result, exception, argument);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const Accessible* told = Told(child);
        // Every overriding getter follows this pattern: the side's answer for the window itself
        // when it has one; otherwise Windows' own answer, or the disconnected error once the side
        // has been forgotten. An empty name counts as no answer.
        if (told == nullptr || told->name.empty()) {
            return Gone() ? Disconnected() : standard_->get_accName(child, name);
        }
        return GiveText(told->name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        const Accessible* told = Told(child);
        if (told == nullptr || told->description.empty()) {
            return Gone() ? Disconnected() : standard_->get_accDescription(child, description);
        }
        return GiveText(told->description, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        const Accessible* told = Told(child);
        // The Default role means the side tells nothing of the kind.
        if (told == nullptr || told->role == AccessibleRole::Default) {
            return Gone() ? Disconnected() : standard_->get_accRole(child, role);
        }
        return GiveNumber(RoleNumber(told->role), role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const Accessible* told = Told(child);
        if (told == nullptr) {
            return Gone() ? Disconnected() : standard_->get_accState(child, state);
        }
        const Accessible said = *told;  // the standard object may run the window's messages
        VARIANT standard{};
        // Windows' bits are the base, so focus, visibility and the rest stay Windows' own; a
        // failed or non-number answer starts from 0.
        const HRESULT got = standard_->get_accState(child, &standard);
        long bits = SUCCEEDED(got) && standard.vt == VT_I4 ? standard.lVal : 0;
        // Checked and unavailable are always the side's decision: cleared here, then set from the
        // copy. For an available, unchecked check button whose Windows state held kStateChecked,
        // the result carries neither bit.
        bits &= ~(kStateChecked | kStateUnavailable);
        if (said.role == AccessibleRole::CheckButton && said.checked) {
            bits |= kStateChecked;
        }
        if (!said.available) {
            bits |= kStateUnavailable;
        }
        // kStateLinked is only added, never cleared, so a linked bit from Windows stays.
        if (said.role == AccessibleRole::Link) {
            bits |= kStateLinked;
        }
        return GiveNumber(bits, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return standard_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        const Accessible* told = Told(child);
        if (told == nullptr || !Pressable(told->role)) {
            return Gone() ? Disconnected() : standard_->get_accDefaultAction(child, action);
        }
        // Verb by kind: Jump for a link, Uncheck or Check by the current checked flag for a check
        // button, Press for every other pressable kind.
        const char* verb = told->role == AccessibleRole::Link ? "Jump"
                           : told->role == AccessibleRole::CheckButton
                               ? (told->checked ? "Uncheck" : "Check")
                               : "Press";
        return GiveText(verb, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    // Returns S_OK once kAccessiblePress is posted, before the press has run; E_FAIL when the post
    // fails.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const Accessible* told = Told(child);
        if (told == nullptr || !Pressable(told->role)) {
            return Gone() ? Disconnected() : standard_->accDoDefaultAction(child);
        }
        // Pressed from the window's own messages: a press may start a program or quit, which
        // the reader's call should not wait for.
        return PostMessageW(hwnd_, kAccessiblePress, 0, 0) ? S_OK : E_FAIL;
    }
    // The reader may not rename the object or set its value, for any child.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  private:
    // What the window's side tells of the window itself; null for a child of the window's
    // object (a list's entry) and once the window has gone.
    const Accessible* Told(const VARIANT& child) const {
        if (!IsSelf(child)) {
            return nullptr;
        }
        // Read on every call rather than kept, so a side forgotten by ForgetAccessibleSide is seen
        // at once; a call that runs the window's messages may forget it, which is why get_accState
        // copies the answer first.
        auto* side = static_cast<AccessibleSide*>(GetPropW(hwnd_, kSideProperty));
        return side != nullptr ? &side->Told() : nullptr;
    }
    bool Gone() const { return GetPropW(hwnd_, kSideProperty) == nullptr; }
    static HRESULT Disconnected() { return static_cast<HRESULT>(0x80010108L); }  // object gone

    // Starts at one for the reference AnswerGetObject holds while handing the object over.
    std::atomic<ULONG> count_{1};
    HWND hwnd_;
    // Owned reference to Windows' own object for the same window.
    AccessibleInterface* standard_;
};

}  // namespace

bool AnswerGetObject(HWND hwnd, AccessibleSide& side, WPARAM wParam, LPARAM lParam,
                     LRESULT& result) {
    // Only the client object is answered, and only when the side tells a kind or a name; otherwise
    // Windows answers the message itself. Checked before System, so the libraries load only for a
    // window with something to say.
    if (static_cast<LONG>(lParam) != kClientObject || hwnd == nullptr ||
        (side.Told().role == AccessibleRole::Default && side.Told().name.empty())) {
        return false;
    }
    const Library& system = System();
    if (!system.Complete()) {
        return false;
    }
    void* standard = nullptr;
    // Windows' own object for the client, asked for with the accessibility interface so it can be
    // cast to AccessibleInterface directly.
    if (FAILED(system.createStandard(hwnd, kClientObject, kAccessibleId, &standard)) ||
        standard == nullptr) {
        return false;
    }
    // Set before the object is handed out, since its answers read the property; set again on each
    // request, it points at the side of the current call.
    SetPropW(hwnd, kSideProperty, &side);
    auto* object = new ToldObject(hwnd, static_cast<AccessibleInterface*>(standard));
    // LresultFromObject takes its own reference for the reader; releasing the creator's reference
    // next leaves the reader's as the only one, or deletes the object when the call gave the
    // reader none.
    result = system.resultFromObject(kAccessibleId, wParam, object);
    object->Release();
    // A positive result is what the window returns for WM_GETOBJECT; zero or a negative error lets
    // the message go on to Windows.
    return result > 0;
}

// A wrapper the reader still holds lives on; only the property goes, which its answers treat as
// disconnected.
void ForgetAccessibleSide(HWND hwnd) {
    if (hwnd != nullptr) {
        RemovePropW(hwnd, kSideProperty);
    }
}

}  // namespace platform::win32
