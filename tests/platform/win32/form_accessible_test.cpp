// The form's controls as a screen reader asks for them on Win32, under Wine on Xvfb: the
// client object of each control's window through the system's accessibility library, its
// role, name, description, state and default action as the program told the control.
#include <gtest/gtest.h>

#include <string>

#include "platform/form.h"
#include "platform/win32/form/accessible_interface.h"
#include "tests/platform/win32/form_fixture.h"

namespace {

using platform::Accessible;
using platform::AccessibleRole;
using namespace platform::win32;

HMODULE Oleacc() {
    static HMODULE module = LoadLibraryW(L"oleacc.dll");
    return module;
}

// What the reader gets for a window's client; null when nothing answers.
AccessibleInterface* ClientOf(HWND window) {
    using Call = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    auto from = reinterpret_cast<Call>(
        reinterpret_cast<void (*)()>(GetProcAddress(Oleacc(), "AccessibleObjectFromWindow")));
    void* object = nullptr;
    if (from == nullptr ||
        FAILED(from(window, static_cast<DWORD>(kClientObject), kAccessibleId, &object))) {
        return nullptr;
    }
    return static_cast<AccessibleInterface*>(object);
}

VARIANT Self() {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = kSelf;
    return self;
}

std::wstring Text(BSTR text) {
    std::wstring copy = text != nullptr ? std::wstring(text) : std::wstring();
    using Free = void(WINAPI*)(BSTR);
    static auto free = reinterpret_cast<Free>(reinterpret_cast<void (*)()>(
        GetProcAddress(LoadLibraryW(L"oleaut32.dll"), "SysFreeString")));
    if (text != nullptr && free != nullptr) {
        free(text);
    }
    return copy;
}

// The answers of one client object.
struct Answers {
    std::wstring name, description, action;
    long role = -1, state = 0;
};

Answers Ask(AccessibleInterface* object) {
    Answers a;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(Self(), &text))) {
        a.name = Text(text);
    }
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(Self(), &text))) {
        a.description = Text(text);
    }
    text = nullptr;
    if (SUCCEEDED(object->get_accDefaultAction(Self(), &text))) {
        a.action = Text(text);
    }
    VARIANT v{};
    if (SUCCEEDED(object->get_accRole(Self(), &v)) && v.vt == VT_I4) {
        a.role = v.lVal;
    }
    v = VARIANT{};
    if (SUCCEEDED(object->get_accState(Self(), &v)) && v.vt == VT_I4) {
        a.state = v.lVal;
    }
    return a;
}

Accessible Told(AccessibleRole role, const std::string& name, const std::string& description,
                bool available, bool checked) {
    Accessible told;
    told.role = role;
    told.name = name;
    told.description = description;
    told.available = available;
    told.checked = checked;
    return told;
}

class Win32AccessibleTest : public Win32FormFixture {};

TEST_F(Win32AccessibleTest, EveryKindOfControlAnswersWithWhatItWasTold) {
    const struct {
        const char* what;
        Accessible told;
        long role;
        const wchar_t* name;
        const wchar_t* description;
        const wchar_t* action;
        long state;  // of the checked, unavailable and linked bits
    } cases[] = {
        {"program installed",
         Told(AccessibleRole::Button, "Velorin Pic", "Start «Velorin Pic»", true, false),
         kRolePushButton, L"Velorin Pic", L"Start \u00ABVelorin Pic\u00BB", L"Press", 0},
        {"program not installed",
         Told(AccessibleRole::Button, "PCStitch 7", "not installed", false, false), kRolePushButton,
         L"PCStitch 7", L"not installed", L"Press", kStateUnavailable},
        {"setting on", Told(AccessibleRole::CheckButton, "Sounds: on", "", true, true),
         kRoleCheckButton, L"Sounds: on", L"", L"Uncheck", kStateChecked},
        {"setting off", Told(AccessibleRole::CheckButton, "Sounds: off", "", true, false),
         kRoleCheckButton, L"Sounds: off", L"", L"Check", 0},
        {"web link", Told(AccessibleRole::Link, "www.example.com", "", true, false), kRoleLink,
         L"www.example.com", L"", L"Jump", kStateLinked},
        {"text panel", Told(AccessibleRole::Text, "Happy stitching!", "Write to us", true, false),
         kRoleStaticText, L"Happy stitching!", L"Write to us", L"", 0},
    };
    form_->Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PictureBox& box = form_->AddPictureBox(nullptr);
        box.SetBounds(10, 10, 32, 32);
        box.SetAccessible(c.told);
        EXPECT_EQ(box.GetAccessible(), c.told);
        HWND window = ChildWindowFromPointEx(Window(), POINT{15, 15}, CWP_SKIPINVISIBLE);
        ASSERT_NE(window, nullptr);
        AccessibleInterface* object = ClientOf(window);
        ASSERT_NE(object, nullptr) << "no accessible object for the control";
        const Answers a = Ask(object);
        EXPECT_EQ(a.role, c.role);
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.description, c.description);
        EXPECT_EQ(a.action, c.action);
        EXPECT_EQ(a.state & (kStateChecked | kStateUnavailable | kStateLinked), c.state);
        object->Release();
        box.SetVisible(false);
    }

    // The list is named by what it was told; the form by the program, not by its caption.
    platform::ListBox& list = form_->AddListBox(nullptr);
    list.SetBounds(50, 10, 60, 40);
    list.Add("Deutsch");
    list.Add("English");
    list.SetAccessible(Told(AccessibleRole::List, "Choose your language", "", true, false));
    form_->SetCaption(" ");
    form_->SetAccessibleName("VelorinMenu");
    AccessibleInterface* listObject =
        ClientOf(ChildWindowFromPointEx(Window(), POINT{55, 15}, CWP_SKIPINVISIBLE));
    ASSERT_NE(listObject, nullptr);
    EXPECT_EQ(Ask(listObject).role, kRoleList);
    EXPECT_EQ(Ask(listObject).name, L"Choose your language");
    listObject->Release();
    AccessibleInterface* formObject = ClientOf(Window());
    ASSERT_NE(formObject, nullptr);
    EXPECT_EQ(Ask(formObject).name, L"VelorinMenu");
    formObject->Release();
}

TEST_F(Win32AccessibleTest, TheDefaultActionPressesAndTheAnswersFollowWhatIsToldLater) {
    form_->Show();
    platform::PictureBox& button = form_->AddPictureBox(nullptr);
    button.SetBounds(10, 10, 32, 32);
    int clicks = 0;
    button.OnClick([&] { ++clicks; });
    button.SetAccessible(Told(AccessibleRole::CheckButton, "Sounds: on", "", true, true));
    // The emblem has no click: the action is a left press at its centre.
    platform::PictureBox& emblem = form_->AddPictureBox(nullptr);
    emblem.SetBounds(60, 10, 40, 30);
    int pressed = 0, pressX = -1;
    emblem.OnMouseDown([&](int b, int, int x, int) {
        pressed = b;
        pressX = x;
    });
    emblem.SetAccessible(Told(AccessibleRole::Button, "Open the menu", "", true, false));

    AccessibleInterface* object =
        ClientOf(ChildWindowFromPointEx(Window(), POINT{15, 15}, CWP_SKIPINVISIBLE));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->accDoDefaultAction(Self()), S_OK);
    // Pressed from the window's messages, once the reader's call has returned.
    EXPECT_TRUE(WaitFor([&] { return clicks == 1; }));

    // The program tells it anew (the setting switched, another language): the object the
    // reader holds answers with the new.
    button.SetAccessible(Told(AccessibleRole::CheckButton, "Töne: aus", "", true, false));
    const Answers a = Ask(object);
    EXPECT_EQ(a.name, L"T\u00F6ne: aus");
    EXPECT_EQ(a.state & kStateChecked, 0);
    object->Release();

    AccessibleInterface* shape =
        ClientOf(ChildWindowFromPointEx(Window(), POINT{65, 15}, CWP_SKIPINVISIBLE));
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(WaitFor([&] { return pressed == platform::LeftButton; }));
    EXPECT_EQ(pressX, 20);
    shape->Release();

    // A control told nothing is left to Windows: its own client object, no name of ours.
    platform::PictureBox& plain = form_->AddPictureBox(nullptr);
    plain.SetBounds(10, 50, 20, 20);
    AccessibleInterface* standard =
        ClientOf(ChildWindowFromPointEx(Window(), POINT{15, 55}, CWP_SKIPINVISIBLE));
    ASSERT_NE(standard, nullptr);
    EXPECT_NE(Ask(standard).role, kRolePushButton);
    standard->Release();
}

}  // namespace
