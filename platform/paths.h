// Conversion between the program's path form (backslash separators, as the modules write
// them) and the host's own form. On Windows both are the same text.
#pragma once
#include <string>

namespace platform {

// Host form of a module path; empty when the path cannot exist on this host
// (a drive letter without a configured Windows prefix, an empty path).
std::string ToNativePath(const std::string& modulePath);

// Module form of a host path.
std::string ToModulePath(const std::string& nativePath);

// Host file names are case-sensitive: the short (8.3) form of a path must then keep its case.
bool PathsAreCaseSensitive();

}  // namespace platform
