// Starting a program by its full path: with its prefix's wine when it lies in one of the
// user's Wine prefixes, else the program itself, detached. Either way it runs in its own
// folder, as a desktop's launchers start programs: older programs find their files relative
// to the current folder.
#include <sys/stat.h>

#include "platform/linux/desktop/spawn.h"
#include "platform/linux/wine/start_in_prefix.h"
#include "platform/paths.h"
#include "platform/shell.h"

namespace platform {

bool StartProgram(const std::string& path) {
    const std::string native = ToNativePath(path);
    // Only a full path: a relative one names whatever lies under that name in the current
    // folder.
    if (native.empty() || native[0] != '/') {
        return false;
    }
    if (const std::optional<int> wine = linux_detail::StartInWinePrefix(native)) {
        return *wine == 0;
    }
    // Only a file: exec of a folder fails anyway, but say so without forking.
    struct stat st {};
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    const std::size_t slash = native.find_last_of('/');
    return linux_detail::SpawnDetached(native, {native},
                                       slash == 0 ? "/" : native.substr(0, slash)) == 0;
}

}  // namespace platform
