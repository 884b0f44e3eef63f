/*
 * Maps a file URL to a path in stages: the scheme is checked without case, an optional localhost
 * host is dropped, a path already written with a drive is returned as it stands, and otherwise the
 * rest is percent-decoded and must start with a slash.
 */
#include "platform/common/file_url_path.h"

#include <algorithm>
#include <cctype>

#include "platform/common/names_without_case.h"
#include "platform/common/percent_decode.h"
#include "platform/paths.h"

namespace platform::common {

namespace {

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

std::string FileUrlPath(const std::string& url, bool drivelessPaths) {
    if (!StartsWithName(url, "file://")) {
        return {};
    }
    std::string rest = url.substr(7);
    if (StartsWithName(rest, "localhost/")) {
        // Nine characters keep the slash: "localhost/C:/a" becomes "/C:/a", which the checks below
        // decode to "C:\a".
        rest.erase(0, 9);
    }
    if (HasDriveLetter(rest)) {
        return rest;  // written as a path already, backslashes and all
    }
    rest = PercentDecode(rest);
    if (rest.empty() || rest[0] != '/') {
        return {};  // another host's files are out of reach
    }
    if (HasDriveLetter(rest.substr(1))) {
        rest.erase(0, 1);
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return rest;
    }
    return drivelessPaths ? ToModulePath(rest) : std::string();
}

}  // namespace platform::common
