// The accessibility interface of the system's library (oleacc) as this program uses it: the
// interface, its identifier, and the roles and states the form's controls answer with.
#pragma once
#include <windows.h>

#include <oaidl.h>

namespace platform::win32 {

// The accessibility interface as the system's library (oleacc) defines it: the methods in
// their order after IDispatch's.
struct AccessibleInterface : public IDispatch {
    // The declaration order is the table of calls Windows' object and readers use, so no method
    // may be moved, added or removed; each slot has to match the system's interface.
    virtual HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) = 0;
    // A method taking a VARIANT child asks about the object itself when it holds kSelf, otherwise
    // about that numbered child.
    virtual HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) = 0;
    // Unlike its neighbours, this one takes the child second, after the file out-parameter.
    virtual HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) = 0;
    virtual HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) = 0;
    virtual HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                                  VARIANT child) = 0;
    virtual HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) = 0;
    virtual HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) = 0;
    virtual HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) = 0;
};

// {618736E0-3C3D-11CF-810C-00AA00389B71}
inline constexpr IID kAccessibleId = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// QueryInterface compares against these and kAccessibleId; a reader asking for any of the three
// gets the wrapper itself.
inline constexpr IID kUnknownId = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kDispatchId = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The object identifier WM_GETOBJECT carries in lParam for the window's client, compared after a
// cast to LONG.
inline constexpr LONG kClientObject = -4;  // OBJID_CLIENT
// Child number meaning the object itself rather than one of its children.
inline constexpr long kSelf = 0;           // CHILDID_SELF

// Roles and states of the interface.
inline constexpr long kRoleLink = 0x1E, kRoleList = 0x21, kRoleStaticText = 0x29,
                      kRolePushButton = 0x2B, kRoleCheckButton = 0x2C;
// Single bits, so get_accState can clear and set each one alone and combine them with Windows'
// own.
inline constexpr long kStateUnavailable = 0x1, kStateChecked = 0x10, kStateLinked = 0x400000;

}  // namespace platform::win32
