// A small program for the start tests: writes "<its own path>.started", one line per argument
// it was given, in UTF-8, exactly as Windows split its command line, and before it
// "<its own path>.folder", the current folder it was started in.
#include <windows.h>
// Needs <windows.h> before it.
#include <shellapi.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace {

// Written beside, then renamed: a reader never sees half of it.
bool WriteMarker(const std::wstring& marker, const std::wstring& text) {
    const std::string utf8 = platform::win32::Narrow(text);
    const std::wstring part = marker + L".part";
    const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileExW(part.c_str(), marker.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

}  // namespace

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
    wchar_t folder[32768];
    const DWORD folderLength = GetCurrentDirectoryW(32768, folder);
    if (folderLength == 0 || folderLength >= 32768) {
        return 1;
    }
    const std::wstring own(self);
    return WriteMarker(own + L".folder", folder) && WriteMarker(own + L".started", text) ? 0 : 1;
}
