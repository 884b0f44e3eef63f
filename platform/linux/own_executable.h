// The running program's own executable. Internal to the Linux layer.
#pragma once
#include <string>

namespace platform::linux_detail {

// The executable's real host path, links resolved; empty when it cannot be found.
std::string OwnExecutablePath();

}  // namespace platform::linux_detail
