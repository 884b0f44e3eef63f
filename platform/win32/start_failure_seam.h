// A test's stand-in for what Windows does to a program that asks for administrator rights:
// CreateProcessW fails with ERROR_ELEVATION_REQUIRED. Wine never fails so (its user is an
// administrator), so the start tests make StartProgram's first call fail this way.
#pragma once

namespace platform::win32 {

// When not 0, StartProgram's next CreateProcessW is not made: it fails with this error.
void FailNextCreateProcess(unsigned long error);

}  // namespace platform::win32
