// The program's path form is the Windows form: nothing to translate. Windows takes '/' as a
// separator too; the program's form has only '\', so a host path given with '/' is brought to
// it.
#include "platform/paths.h"

namespace platform {

std::string ToNativePath(const std::string& modulePath) {
    // A NUL inside the text would silently cut the path short at the system call.
    if (modulePath.empty() || modulePath.find('\0') != std::string::npos) {
        return {};
    }
    return modulePath;
}

std::string ToModulePath(const std::string& nativePath) {
    std::string out = nativePath;
    for (char& c : out) {
        if (c == '/') {
            c = '\\';
        }
    }
    return out;
}

bool PathsAreCaseSensitive() {
    return false;
}

}  // namespace platform
