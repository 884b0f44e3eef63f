// file:// URLs, which the Internet calls open by hand: the file a URL names.
#pragma once
#include <string>

namespace platform::common {

// The path a file URL names, in the program's path form: "file:///C:/dir/x%20y" (encoded),
// "file://localhost/C:/..." and the program's own "file://C:\dir\x" (a path as it stands);
// with drivelessPaths, also a host path "file:///home/u/x". Empty for another host's files
// and for anything else.
std::string FileUrlPath(const std::string& url, bool drivelessPaths);

}  // namespace platform::common
