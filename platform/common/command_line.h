// The program's arguments, as each backend reads them from its own command line
// (SetCommandLine); CommandLineArguments (platform/process.h) gives them back joined.
#pragma once
#include <string>
#include <vector>

namespace platform::common {

void SetArguments(std::vector<std::string> arguments);

}  // namespace platform::common
