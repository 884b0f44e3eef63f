// Starting a program with CreateProcessW, never through a command interpreter: the program is
// named by its path alone, and its command line holds only that path, quoted as Windows
// programs split their command lines.
#include <string>

#include "platform/shell.h"
#include "platform/win32/command_line_quote.h"
#include "platform/win32/wide_text.h"

#include <windows.h>
// Needs <windows.h> before it.
#include <shlwapi.h>

namespace platform {

bool StartProgram(const std::string& path) {
    const std::wstring program = win32::Widen(path);
    // Only a full path to a file: a relative one names whatever lies under that name in the
    // current folder.
    if (program.empty() || PathIsRelativeW(program.c_str())) {
        return false;
    }
    const ::DWORD attributes = GetFileAttributesW(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // CreateProcessW may write into the command line it is given.
    std::wstring commandLine = win32::QuoteArgument(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &started)) {
        return false;
    }
    // Not waited for: the handles are let go at once.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

}  // namespace platform
