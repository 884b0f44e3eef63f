// Starting programs and opening documents, with the contracts of their Win32 namesakes.
// Paths are in the program's form (backslash separators).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What ShellExecuteA and FindExecutableA return: a value above 32 means success, one of the
// SE_ERR_* codes failure.
using ShellResult = std::intptr_t;

inline constexpr ShellResult SE_ERR_FNF = 2;
inline constexpr ShellResult SE_ERR_PNF = 3;
inline constexpr ShellResult SE_ERR_ACCESSDENIED = 5;
inline constexpr ShellResult SE_ERR_OOM = 8;
inline constexpr ShellResult SE_ERR_NOASSOC = 31;

// Show commands of a started program's window.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

// The length FindExecutableA may write into its result, without the closing NUL.
inline constexpr std::size_t FindExecutableResultLength = 255;

// The program that opens the document `file` (relative to `directory` when not absolute) by
// the desktop's default for its type, copied into result (FindExecutableResultLength
// characters and a NUL). Where the program needs more than the document on its command line,
// the result is the desktop entry that describes how to start it; ShellExecuteA starts either.
// Above 32 on success; SE_ERR_FNF when the file does not exist, SE_ERR_NOASSOC when nothing
// is associated with its type. The result is left untouched on failure.
ShellResult FindExecutableA(const char* file, const char* directory, char* result);

// Verb "open" (or none): a program file is started with `parameters`, when not empty, as its
// one argument; any other file is opened by the default program for its type. The started
// program runs in `directory` when one is given and is not waited for. `window` and `show`
// have no meaning here. Above 32 on success, an SE_ERR_* code otherwise.
ShellResult ShellExecuteA(void* window, const char* verb, const char* file, const char* parameters,
                          const char* directory, int show);

// Starts the program at `path` with no argument, never through a command interpreter (the
// path is taken as it stands, spaces and quotes included), detached from this process and
// not waited for. False when it could not be started.
bool StartProgram(const std::string& path);

// Creates a new file holding `content`. An existing name (a file, or a link someone planted)
// is never opened or written through: the call then fails. Also fails in a folder that
// FolderIsTrusted rejects.
bool CreateNewFile(const std::string& path, std::string_view content);

}  // namespace platform
