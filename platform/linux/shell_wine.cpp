// Starting a Windows program installed in a Wine prefix: as `wine <program>`, never through
// `wine start` (which shows a modal "File not found." box for a missing file and waits),
// never with a WINEPREFIX that failed the prefix checks (Wine would make a new prefix there).
#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/shell_detail.h"
#include "platform/linux/wine_known_prefixes.h"
#include "platform/linux/wine_paths.h"

namespace platform::linux_detail {

std::optional<int> StartInWinePrefix(const std::string& program) {
    // Found afresh: the prefix is checked as it is at the moment wine is told about it.
    const WinePrefixes prefixes = FindWinePrefixes();
    const WinePrefix* holder = PrefixHolding(prefixes, program);
    if (holder == nullptr) {
        return std::nullopt;
    }
    const std::string exe = MatchCaseInPrefix(holder->folder, program);
    struct stat st {};
    if (stat(exe.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return ENOENT;
    }
    const std::string wine = ResolveProgram(holder->wine.empty() ? "wine" : holder->wine);
    if (wine.empty()) {
        return ENOENT;
    }
    const std::string folder = exe.substr(0, exe.find_last_of('/'));
    return SpawnDetached(wine, {wine, exe}, folder,
                         {"WINEPREFIX=" + holder->folder, "WINEDEBUG=-all"});
}

}  // namespace platform::linux_detail
