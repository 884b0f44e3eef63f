// Drive letters of a Wine prefix on the host: each is a link in the prefix's dosdevices
// folder. Internal to the Linux layer; paths here are host paths unless they are said to be
// Windows paths.
#pragma once
#include <string>
#include <string_view>

namespace platform::linux_detail {

// Whether the text starts with a drive letter and a colon ("C:", "d:").
bool StartsWithDrive(std::string_view path);

// The drive link of a prefix for a drive letter, in either case: "<prefix>/dosdevices/c:".
std::string DosDeviceLink(const std::string& prefix, char letter);

// The drive link for the letter in the prefix that $WINEPREFIX names, left for the system to
// follow; empty when WINEPREFIX is unset or empty, where no drive means anything.
std::string DriveLinkOfCurrentPrefix(char letter);

// The host path of a Windows path with a drive ("C:\Program Files\x.exe", "c:", "Z:\home")
// in the prefix: what its drive link names ("../drive_c" read against the dosdevices
// folder, "/" for z:), then the rest with slashes, letter case as written. Empty when the
// path has no drive, is relative to one ("C:x"), or the prefix has no such drive.
std::string WineDrivePath(const std::string& prefix, const std::string& windowsPath);

}  // namespace platform::linux_detail
