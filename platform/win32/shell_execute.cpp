// ShellExecuteA and FindExecutableA over the shell's own W functions: the associations are
// Windows' own, and their results are already the codes of shell.h.
#include <cstring>
#include <string>

#include "platform/shell.h"
#include "platform/win32/command_line_quote.h"
#include "platform/win32/wide_text.h"

// After the platform headers: SE_ERR_* and SW_* are Win32's from here on.
#include <windows.h>
// Needs <windows.h> before it.
#include <shellapi.h>

namespace platform {

namespace {

std::wstring Wide(const char* text) {
    return text == nullptr ? std::wstring() : win32::Widen(text);
}

// Null for an empty text: the shell then uses its default (the verb, the folder).
const wchar_t* OrNull(const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The shell's result as a ShellResult. 0 is its "out of memory or resources".
ShellResult FromShell(HINSTANCE result) {
    const auto value = reinterpret_cast<ShellResult>(result);
    return value == 0 ? 8 : value;  // SE_ERR_OOM
}

}  // namespace

ShellResult FindExecutableA(const char* file, const char* directory, char* result) {
    wchar_t found[MAX_PATH + 1] = {};
    const ShellResult status =
        FromShell(FindExecutableW(Wide(file).c_str(), OrNull(Wide(directory)), found));
    if (status <= 32) {
        return status;
    }
    const std::string text = win32::Narrow(found);
    // A path the caller's buffer cannot hold cannot be reported.
    if (text.empty() || text.size() > FindExecutableResultLength || result == nullptr) {
        return 31;  // SE_ERR_NOASSOC
    }
    std::memcpy(result, text.c_str(), text.size() + 1);
    return status;
}

ShellResult ShellExecuteA(void* window, const char* verb, const char* file, const char* parameters,
                          const char* directory, int show) {
    const std::wstring verbText = Wide(verb);
    if (!verbText.empty() && verbText != L"open") {
        return 31;  // SE_ERR_NOASSOC
    }
    const std::wstring folder = Wide(directory);
    if (!folder.empty()) {
        const ::DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return 3;  // SE_ERR_PNF
        }
    }
    // The parameters are one argument, however many spaces or quotes they hold.
    const std::wstring argument = Wide(parameters);
    const std::wstring quoted = argument.empty() ? std::wstring() : win32::QuoteArgument(argument);
    return FromShell(ShellExecuteW(static_cast<HWND>(window), OrNull(verbText), Wide(file).c_str(),
                                   OrNull(quoted), OrNull(folder), show));
}

}  // namespace platform
