// Starting a Windows program installed in a Wine prefix: as `wine <program>`, never through
// `wine start` (which shows a modal "File not found." box for a missing file and waits),
// never with a WINEPREFIX that failed the prefix checks (Wine would make a new prefix there).
#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/desktop/spawn.h"
#include "platform/linux/wine/case_insensitive_path.h"
#include "platform/linux/wine/known_prefixes.h"
#include "platform/linux/wine/start_in_prefix.h"

namespace platform::linux_detail {

namespace {

// Whether a folder above the path is a prefix at all: most programs started are not under
// Wine, and this spares them the look through every prefix manager's folders.
bool BelowSomePrefix(std::string folder) {
    for (;;) {
        const std::size_t cut = folder.find_last_of('/');
        if (cut == std::string::npos || cut == 0) {
            return false;
        }
        folder.resize(cut);
        if (IsWinePrefix(folder)) {
            return true;
        }
    }
}

}  // namespace

std::optional<int> StartInWinePrefix(const std::string& program) {
    if (!BelowSomePrefix(program)) {
        return std::nullopt;
    }
    // Found afresh: the prefix is checked as it is at the moment wine is told about it.
    const WinePrefixes prefixes = FindWinePrefixes();
    std::string inFolder;
    const WinePrefix* holder = PrefixHolding(prefixes, program, inFolder);
    if (holder == nullptr) {
        return std::nullopt;
    }
    const std::string exe = MatchCaseInPrefix(holder->folder, inFolder);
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
