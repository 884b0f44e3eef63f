// Starting a Windows program with the wine of the prefix it is installed in. Internal to the
// Linux layer; paths here are host paths.
#pragma once
#include <optional>
#include <string>

namespace platform::linux_detail {

// For a program (a host path) inside one of the user's Wine prefixes, each name matched
// without regard to case as Wine does: starts it detached as that prefix's wine,
// `wine <program>`, with WINEPREFIX naming the prefix, Wine's debug output off, in the
// program's folder; 0, or the errno of the failure (ENOENT when no wine is installed).
// Nothing for any other path.
std::optional<int> StartInWinePrefix(const std::string& program);

}  // namespace platform::linux_detail
