// file:// URLs, which WinINet refuses: the file a URL names, opened here by hand.
#pragma once
#include <string>

namespace platform::win32 {

// The path a file URL names: "file:///C:/dir/x%20y" (encoded), "file://localhost/C:/..." and
// the program's own "file://C:\dir\x" (a path as it stands). Empty for another host's files
// and for a URL without a drive.
std::wstring FileUrlPath(const std::string& url);

}  // namespace platform::win32
