// File names inside a Wine prefix matched without regard to case, as Wine matches them, so
// that a path a Windows program wrote in another case still finds its file. Internal to the
// Linux layer; paths are host paths.
#pragma once
#include <string>

namespace platform::linux_detail {

// The path `relative` below the folder `base` (taken as it is), each component of it kept
// when it exists under that exact name, else replaced by the entry of its folder whose name
// is equal without regard to case (the first in byte order when several are). From the first
// component that matches nothing, or lies below something that is no folder, the rest is
// kept as written. Links are followed only as the system follows them: one look per
// component, never a walk.
std::string MatchCaseBelow(const std::string& base, const std::string& relative);

// MatchCaseBelow for a host path inside a prefix folder (below it, not through it); any
// other path comes back unchanged.
std::string MatchCaseInPrefix(const std::string& prefix, const std::string& nativePath);

// The path as it is on disk: unchanged when something exists under it or it lies in no
// known prefix; else below the prefix's folder (when given through another name of it),
// with each component inside the prefix matched without regard to case.
std::string ExistingPathInPrefix(const std::string& nativePath);

}  // namespace platform::linux_detail
