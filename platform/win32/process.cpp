#include "platform/process.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "platform/common/command_line.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// The executable's full path, in its long form: started by a short (8.3) path, Windows
// reports that form.
std::wstring OwnExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return {};
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) {
        return path;
    }
    std::wstring longPath(needed, L'\0');
    const DWORD got = GetLongPathNameW(path.c_str(), longPath.data(), needed);
    if (got == 0 || got >= needed) {
        return path;
    }
    longPath.resize(got);
    return longPath;
}

}  // namespace

// main's argv is in the ANSI code page, which loses every character outside it: the
// arguments are taken from the process's own UTF-16 command line instead, split by Windows'
// quoting rules (CommandLineToArgvW, the rules programs started with quotes rely on).
void SetCommandLine(int /*argc*/, char** /*argv*/) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) {
        common::SetArguments({});
        return;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(win32::Narrow(argv[i]));
    }
    LocalFree(argv);
    common::SetArguments(std::move(arguments));
}

std::string ExecutableFolder() {
    const std::wstring exe = OwnExecutablePath();
    const auto cut = exe.find_last_of(L"\\/");
    if (cut == std::wstring::npos) {
        return {};
    }
    // The folder of a program at a drive's root keeps its backslash ("C:\").
    return win32::Narrow(exe.substr(0, cut == 2 && exe[1] == L':' ? 3 : cut));
}

std::string ExecutableName() {
    const std::wstring exe = OwnExecutablePath();
    const auto cut = exe.find_last_of(L"\\/");
    return win32::Narrow(cut == std::wstring::npos ? exe : exe.substr(cut + 1));
}

bool AnotherInstanceRunning() {
    // The setup waits on the same name before it replaces the program's files. The handle is
    // never closed: the mutex lives as long as this process and goes with it, never stale.
    // "Local\" is the user's session: another user's menu in another session does not count.
    static const bool another = [] {
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\VelorinMenu");
        // No handle (ERROR_ACCESS_DENIED): the name is held by something this user may not
        // open, which is no instance of this user's menu; like the Linux lock, only the
        // user's own counts, so a planted name cannot keep the program from starting.
        return mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    }();
    return another;
}

// TerminateProcess, not ExitProcess: ExitProcess lets every DLL detach under the loader lock,
// which a network thread inside WinINet may hold or wait for; the hung process would keep the
// single-instance mutex and block the next start and the setup.
void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    // Only if ending itself was refused.
    ExitProcess(static_cast<UINT>(exitCode));
}

double ClockSeconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

}  // namespace platform
