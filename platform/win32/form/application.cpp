// The application on Win32: the message loop, and the check that there is a desktop to show
// the window on.
#include <cstdio>
#include <memory>

#include "platform/form.h"
#include "platform/win32/form/child_window.h"
#include "platform/win32/form/form_window.h"

#include <windows.h>

namespace platform {
namespace {

class WinFormApplication final : public FormApplication {
  public:
    std::unique_ptr<Form> CreateForm() override { return std::make_unique<win32::WinForm>(); }
    int Run() override {
        MSG message{};
        BOOL got = 0;
        while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return got == 0 ? static_cast<int>(message.wParam) : 1;
    }
    void Quit() override { PostQuitMessage(0); }
    void ProcessEvents() override {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Left for Run, which ends on it.
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
};

}  // namespace

std::unique_ptr<FormApplication> CreateFormApplication(int&, char**) {
    if (!win32::RegisterFormClasses(win32::WinForm::Proc)) {
        std::fprintf(stderr, "VelorinMenu: the window classes cannot be registered (error %lu)\n",
                     GetLastError());
        return nullptr;
    }
    // A window that cannot be made means no desktop to show it on (a service session, or
    // under Wine no X display). One of the form's class: a standard class would load the
    // common controls, which the manifest makes provide those.
    HWND probe = CreateWindowExW(WS_EX_TOOLWINDOW, win32::kFormClass, L"", WS_POPUP, 0, 0, 1, 1,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (probe == nullptr) {
        std::fprintf(stderr, "VelorinMenu: no desktop to show the window on (error %lu)\n",
                     GetLastError());
        return nullptr;
    }
    DestroyWindow(probe);
    return std::make_unique<WinFormApplication>();
}

}  // namespace platform
