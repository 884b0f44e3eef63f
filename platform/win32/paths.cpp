// The program's path form is the Windows form: nothing to translate (ToModulePath, the same
// on both hosts, is in platform/common).
#include "platform/paths.h"

namespace platform {

std::string ToNativePath(const std::string& modulePath) {
    // A NUL inside the text would silently cut the path short at the system call.
    if (modulePath.empty() || modulePath.find('\0') != std::string::npos) {
        return {};
    }
    return modulePath;
}

bool PathsAreCaseSensitive() {
    return false;
}

}  // namespace platform
