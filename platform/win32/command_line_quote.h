// One argument written into a Windows command line so that the C runtime's and
// CommandLineToArgvW's splitting give it back unchanged: spaces, tabs and quotes included.
#pragma once
#include <string>

namespace platform::win32 {

std::wstring QuoteArgument(const std::wstring& argument);

}  // namespace platform::win32
