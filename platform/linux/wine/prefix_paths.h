// Windows paths of a Wine prefix on the host: drive letters through the prefix's dosdevices
// links, and file names matched without regard to case, as Wine matches them. Internal to
// the Linux layer; paths here are host paths unless they are said to be Windows paths.
#pragma once
#include <string>
#include <string_view>

namespace platform::linux_detail {

// Whether the text starts with a drive letter and a colon ("C:", "d:").
bool StartsWithDrive(std::string_view path);

// The drive link of a prefix for a drive letter, in either case: "<prefix>/dosdevices/c:".
std::string DosDeviceLink(const std::string& prefix, char letter);

// The host path of a Windows path with a drive ("C:\Program Files\x.exe", "c:", "Z:\home")
// in the prefix: what its drive link names ("../drive_c" read against the dosdevices
// folder, "/" for z:), then the rest with slashes, letter case as written. Empty when the
// path has no drive, is relative to one ("C:x"), or the prefix has no such drive.
std::string WineDrivePath(const std::string& prefix, const std::string& windowsPath);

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

}  // namespace platform::linux_detail
