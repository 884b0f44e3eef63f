// The program's path form has backslash separators only. Linux separates with '/', and
// Windows takes '/' as well as '\': a host path becomes the program's form the same way on
// both.
#include "platform/paths.h"

namespace platform {

std::string ToModulePath(const std::string& nativePath) {
    std::string out = nativePath;
    for (char& c : out) {
        if (c == '/') {
            c = '\\';
        }
    }
    return out;
}

}  // namespace platform
