// Starting a program with CreateProcessW, never through a command interpreter: the program is
// named by its path alone, and its command line holds only that path, quoted as Windows
// programs split their command lines. It runs in its own folder, as Explorer's shortcuts start
// programs: older programs find their files relative to the current folder.
#include <atomic>
#include <string>

#include "platform/shell.h"
#include "platform/win32/command_line_quote.h"
#include "platform/win32/start_failure_seam.h"
#include "platform/win32/wide_text.h"

#include <windows.h>
// Need <windows.h> before them.
#include <shellapi.h>
#include <shlwapi.h>

namespace platform {

namespace {

std::atomic<unsigned long> NextFailure{0};

// ERROR_ELEVATION_REQUIRED, which mingw-w64's headers lack.
constexpr ::DWORD kElevationRequired = 740;

// The folder holding the program; a drive's root keeps its backslash ("C:\").
std::wstring FolderOfProgram(const std::wstring& program) {
    const std::size_t cut = program.find_last_of(L"\\/");
    return program.substr(0, cut == 2 && program[1] == L':' ? cut + 1 : cut);
}

bool CreateProcessIn(const std::wstring& program, const std::wstring& folder) {
    if (const unsigned long failure = NextFailure.exchange(0); failure != 0) {
        SetLastError(failure);
        return false;
    }
    // CreateProcessW may write into the command line it is given.
    std::wstring commandLine = win32::QuoteArgument(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(), &startup, &started)) {
        return false;
    }
    // Not waited for: the handles are let go at once.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

// A program whose manifest asks for administrator rights, or that Windows takes for a
// setup, cannot be created by a process that has none: the shell starts it after the user's
// consent. Returns once it has started (or the user declined).
bool StartElevated(const std::wstring& program, const std::wstring& folder) {
    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof start;
    // No error box of the shell's own: a program that does not start stays quiet, as any other.
    start.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    start.lpVerb = L"runas";
    start.lpFile = program.c_str();
    start.lpDirectory = folder.c_str();
    start.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&start) != FALSE;
}

}  // namespace

namespace win32 {

void FailNextCreateProcess(unsigned long error) {
    NextFailure = error;
}

}  // namespace win32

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
    const std::wstring folder = FolderOfProgram(program);
    if (CreateProcessIn(program, folder)) {
        return true;
    }
    return GetLastError() == kElevationRequired && StartElevated(program, folder);
}

}  // namespace platform
