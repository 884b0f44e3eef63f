/*
 * Caches the result of FindWinePrefixes together with a key built from the home folder, the XDG
 * data and config folders, and WINEPREFIX. KnownWinePrefixes reruns discovery when the key changes
 * or after ForgetKnownWinePrefixes. A mutex guards the cache, and callers get a shared_ptr, so a
 * list already handed out stays valid after it is replaced. PrefixHolding searches a list for the
 * prefix containing a path.
 */
#include "platform/linux/wine/known_prefixes.h"

#include <cstdlib>
#include <mutex>

#include "platform/linux/xdg_dirs.h"

namespace platform::linux_detail {

namespace {

std::mutex& KnownMutex() {
    static std::mutex m;
    return m;
}

struct Known {
    std::shared_ptr<const WinePrefixes> prefixes;
    std::string places;  // where they were looked for
};

Known& Kept() {
    static Known known;
    return known;
}

// What decides where discovery looks: a list found for another home is not this one's.
std::string Places() {
    const char* env = std::getenv("WINEPREFIX");
    // Newlines separate the four values so that different values cannot join into the same key.
    return HomeDir() + '\n' + DataHome() + '\n' + ConfigHome() + '\n' + (env == nullptr ? "" : env);
}

}  // namespace

std::shared_ptr<const WinePrefixes> KnownWinePrefixes() {
    std::string places = Places();
    // The key is built before the lock is taken. Discovery runs under the lock, so callers
    // arriving at the same time wait and discovery runs once.
    const std::lock_guard<std::mutex> lock(KnownMutex());
    Known& kept = Kept();
    if (!kept.prefixes || kept.places != places) {
        kept.prefixes = std::make_shared<const WinePrefixes>(FindWinePrefixes());
        kept.places = std::move(places);
    }
    return kept.prefixes;
}

void ForgetKnownWinePrefixes() {
    const std::lock_guard<std::mutex> lock(KnownMutex());
    Kept() = Known();
}

namespace {

// True only for paths strictly below the folder: "/p/x" is below "/p", but "/p" and "/px/y" are
// not.
bool Below(const std::string& nativePath, const std::string& folder) {
    return nativePath.size() > folder.size() + 1 &&
           nativePath.compare(0, folder.size(), folder) == 0 && nativePath[folder.size()] == '/';
}

}  // namespace

const WinePrefix* PrefixHolding(const WinePrefixes& prefixes, const std::string& nativePath,
                                std::string& inFolder) {
    // Real folders are checked for every prefix before any other name, so a prefix's own folder
    // takes precedence over another prefix's alias.
    for (const WinePrefix& prefix : prefixes) {
        if (Below(nativePath, prefix.folder)) {
            inFolder = nativePath;
            return &prefix;
        }
    }
    for (const WinePrefix& prefix : prefixes) {
        for (const std::string& name : prefix.names) {
            if (Below(nativePath, name)) {
                // The alias is swapped for the folder: with name "/link" and folder "/real",
                // "/link/drive_c" becomes "/real/drive_c".
                inFolder = prefix.folder + nativePath.substr(name.size());
                return &prefix;
            }
        }
    }
    return nullptr;
}

}  // namespace platform::linux_detail
