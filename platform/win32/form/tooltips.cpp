#include "platform/win32/form/tooltips.h"

#include "platform/win32/wide_text.h"

#include <commctrl.h>

namespace platform::win32 {

HWND CreateToolTips() {
    // The common controls load only now, once the form has shown: loading them is a good part
    // of start-up under Wine, and only the tooltips need them. The manifest picks version 6.
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    if (controls == nullptr) {
        return nullptr;
    }
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // Through void (*)(): the one function type a cast to any other may go through.
    const auto init = reinterpret_cast<InitFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(controls, "InitCommonControlsEx")));
    if (init != nullptr) {
        INITCOMMONCONTROLSEX classes{};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_WIN95_CLASSES;
        init(&classes);
    }
    // Not owned by the form: under Wine a topmost window owned by the form keeps the form
    // itself from being made topmost.
    HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (tips != nullptr) {
        // A width makes the tooltip honour the line breaks in its text.
        SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 600);
    }
    return tips;
}

void SetToolTipText(HWND toolTips, HWND form, HWND control, const std::string& text) {
    if (toolTips == nullptr || control == nullptr) {
        return;
    }
    std::wstring wide = Widen(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    // Asked without a text buffer: the tooltip would copy its text into one.
    tool.lpszText = nullptr;
    const bool known =
        SendMessageW(toolTips, TTM_GETTOOLCOUNT, 0, 0) > 0 &&
        SendMessageW(toolTips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
    tool.lpszText = wide.data();
    if (wide.empty()) {
        if (known) {
            SendMessageW(toolTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    } else if (known) {
        SendMessageW(toolTips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    } else {
        SendMessageW(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

}  // namespace platform::win32
