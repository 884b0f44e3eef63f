/*
 * Keeps one shared Wine prefix list, found on first use and guarded by a mutex, and maps native
 * paths to the prefix that holds them. Callers get a shared pointer, so a list in use stays valid
 * after ForgetKnownWinePrefixes drops the cached one. The next KnownWinePrefixes call then
 * searches again.
 */
#include "platform/linux/wine_known_prefixes.h"

#include <sys/stat.h>

#include <mutex>

#include "platform/linux/wine_paths.h"

namespace platform::linux_detail {

namespace {

std::mutex& KnownMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const WinePrefixes>& Known() {
    static std::shared_ptr<const WinePrefixes> known;
    return known;
}

}  // namespace

std::shared_ptr<const WinePrefixes> KnownWinePrefixes() {
    const std::lock_guard<std::mutex> lock(KnownMutex());
    // The search runs under the lock, so callers that arrive together wait and share one list.
    if (!Known()) {
        Known() = std::make_shared<const WinePrefixes>(FindWinePrefixes());
    }
    return Known();
}

void ForgetKnownWinePrefixes() {
    const std::lock_guard<std::mutex> lock(KnownMutex());
    Known().reset();
}

const WinePrefix* PrefixHolding(const WinePrefixes& prefixes, const std::string& nativePath) {
    for (const WinePrefix& prefix : prefixes) {
        const std::string& folder = prefix.folder;
        // The path must lie strictly inside the folder: "/p/a" is held by "/p", but "/p", "/p/"
        // and "/pfx/a" are not. The first prefix in list order wins.
        if (nativePath.size() > folder.size() + 1 &&
            nativePath.compare(0, folder.size(), folder) == 0 && nativePath[folder.size()] == '/') {
            return &prefix;
        }
    }
    return nullptr;
}

std::string ExistingNativePath(const std::string& nativePath) {
    struct stat st {};
    // Empty, relative and existing paths come back unchanged; lstat lets a dangling link count as
    // existing. Only a missing absolute path inside a prefix is matched without regard to case.
    if (nativePath.empty() || nativePath[0] != '/' || lstat(nativePath.c_str(), &st) == 0) {
        return nativePath;
    }
    const std::shared_ptr<const WinePrefixes> prefixes = KnownWinePrefixes();
    const WinePrefix* holder = PrefixHolding(*prefixes, nativePath);
    return holder == nullptr ? nativePath : MatchCaseInPrefix(holder->folder, nativePath);
}

}  // namespace platform::linux_detail
