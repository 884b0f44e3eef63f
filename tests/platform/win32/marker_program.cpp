// A small program for the start tests: writes "<its own path>.started", one line per argument
// it was given, in UTF-8, exactly as Windows split its command line.
#include <windows.h>
// Needs <windows.h> before it.
#include <shellapi.h>

#include <string>

#include "platform/win32/wide_text.h"

int wmain() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    if (args == nullptr || length == 0 || length >= 32768) {
        return 1;
    }
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        text += args[i];
        text += L'\n';
    }
    const std::string utf8 = platform::win32::Narrow(text);
    // Written beside, then renamed: a reader never sees half of it.
    const std::wstring marker = std::wstring(self) + L".started";
    const std::wstring part = marker + L".part";
    const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileExW(part.c_str(), marker.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
