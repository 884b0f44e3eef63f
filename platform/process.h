// Facts about the running process.
#pragma once
#include <string>

namespace platform {

// Remembers the command line; the program's entry calls it first.
void SetCommandLine(int argc, char** argv);

// The argument text: what follows the program's own path, arguments joined by one space.
std::string CommandLineArguments();

// Folder (no trailing backslash) and file name of the running executable, links resolved.
std::string ExecutableFolder();
std::string ExecutableName();

// True when another instance of this program runs for this user. The first call takes a
// lock that is held until the process ends (and dies with it, so it never goes stale).
bool AnotherInstanceRunning();

// Ends the process at once with the exit code, running no clean-up of the program's own and
// waiting on no other thread (one may be inside a network call): files, locks and connections
// are released as the process goes. The C library's buffered output is written out first.
[[noreturn]] void EndProcessNow(int exitCode);

// Seconds since an arbitrary start, with fractions; never goes backwards.
double ClockSeconds();

}  // namespace platform
