// Module paths use backslashes; Linux uses slashes. A drive letter only means something
// through the drive links of the current Wine prefix.
#include "platform/paths.h"

#include "platform/linux/wine/drive_paths.h"

namespace platform {

std::string ToNativePath(const std::string& modulePath) {
    // A NUL inside the text would silently cut the path short at the system call.
    if (modulePath.empty() || modulePath.find('\0') != std::string::npos) {
        return {};
    }
    std::string rest = modulePath;
    std::string prefix;
    if (linux_detail::StartsWithDrive(rest)) {
        prefix = linux_detail::DriveLinkOfCurrentPrefix(rest[0]);
        if (prefix.empty()) {
            return {};
        }
        rest = rest.size() > 2 ? rest.substr(2) : std::string(1, '\\');
    } else if (rest.size() >= 2 && rest[0] == '\\' && rest[1] == '\\') {
        return {};  // network shares have no Linux meaning here
    }
    for (char& c : rest) {
        if (c == '\\') {
            c = '/';
        }
    }
    return prefix + rest;
}

bool PathsAreCaseSensitive() {
    return true;
}

}  // namespace platform
