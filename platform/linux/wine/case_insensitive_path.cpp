/*
 * Maps a host path inside a Wine prefix to the file that exists on disk when only letter case
 * differs. ExistingPathInPrefix returns empty, relative or existing paths unchanged; otherwise it
 * finds the known prefix holding the path, by its folder or another name, and passes it on.
 * MatchCaseInPrefix trims the prefix folder and checks that the path lies below it. MatchCaseBelow
 * then walks the rest one component at a time: it tries lstat on the exact name first and scans
 * the folder with FindWithoutCase only when that fails.
 */
#include "platform/linux/wine/case_insensitive_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <memory>

#include "platform/linux/wine/file_names.h"
#include "platform/linux/wine/known_prefixes.h"

namespace platform::linux_detail {

namespace {

// A path has at most PATH_MAX / 2 components; a folder past this many entries is not one
// Wine made for a program.
constexpr std::size_t kMaxComponents = PATH_MAX / 2;
// At most 65536 entries are read from one folder; the best match seen before that point is still
// returned.
constexpr std::size_t kMaxEntriesSearched = 1 << 16;

// Avoids a double slash when the folder already ends in one: "/" and "home" give "/home".
std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The entry of the folder equal to the name without regard to case, the first in byte
// order when several are; empty when none is.
std::string FindWithoutCase(const std::string& folder, const std::string& name) {
    // A folder that cannot be opened, or a path through something that is not a folder, yields no
    // match.
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string best;
    std::size_t seen = 0;
    while (const dirent* entry = readdir(dir)) {
        if (++seen > kMaxEntriesSearched) {
            break;
        }
        const std::string_view candidate = entry->d_name;
        // Keeping the smallest match in byte order makes the choice independent of readdir order.
        // For example, "Data" and "data" both match "DATA", and "Data" wins because 'D' < 'd'.
        if (candidate != "." && candidate != ".." && FileNamesEqualWithoutCase(candidate, name) &&
            (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    closedir(dir);
    return best;
}

}  // namespace

std::string MatchCaseBelow(const std::string& base, const std::string& relative) {
    std::string path = base;
    std::size_t pos = 0;
    std::size_t components = 0;
    while (pos < relative.size()) {
        std::size_t end = relative.find('/', pos);
        if (end == std::string::npos) {
            end = relative.size();
        }
        const std::string name = relative.substr(pos, end - pos);
        // Empty components from repeated or trailing slashes are skipped and not counted.
        if (name.empty()) {
            pos = end + 1;
            continue;
        }
        if (++components > kMaxComponents) {
            break;
        }
        struct stat st {};
        const std::string exact = Join(path, name);
        // The exact name is tried first, so the directory scan runs only for names that differ in
        // case or do not exist.
        if (lstat(exact.c_str(), &st) == 0) {
            path = exact;
        } else if (const std::string found = FindWithoutCase(path, name); !found.empty()) {
            path = Join(path, found);
        } else {
            break;
        }
        pos = end + 1;
    }
    // After a break, `pos` still points at the unmatched component, so that component and
    // everything after it are appended as written. With base "/p" and relative "Drive_C/new/y",
    // where only "drive_c" exists, the result is "/p/drive_c/new/y".
    return pos < relative.size() ? Join(path, relative.substr(pos)) : path;
}

// Trailing slashes are dropped from the prefix, keeping a lone "/". The path must lie strictly
// below the prefix: "/p", "/p/" and "/px/a" all come back unchanged for prefix "/p".
std::string MatchCaseInPrefix(const std::string& prefix, const std::string& nativePath) {
    std::string folder = prefix;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty() || nativePath.size() <= folder.size() + 1 ||
        nativePath.compare(0, folder.size(), folder) != 0 || nativePath[folder.size()] != '/') {
        return nativePath;
    }
    return MatchCaseBelow(folder, nativePath.substr(folder.size() + 1));
}

std::string ExistingPathInPrefix(const std::string& nativePath) {
    struct stat st {};
    // A relative path, or one that already exists (a dangling link counts, since lstat is used),
    // is returned as it is.
    if (nativePath.empty() || nativePath[0] != '/' || lstat(nativePath.c_str(), &st) == 0) {
        return nativePath;
    }
    // The shared_ptr keeps this list alive even if ForgetKnownWinePrefixes drops the kept one
    // meanwhile.
    const std::shared_ptr<const WinePrefixes> prefixes = KnownWinePrefixes();
    std::string inFolder;
    // When the path is reached through another name of the prefix, `inFolder` already has that
    // name replaced by the prefix's folder.
    const WinePrefix* holder = PrefixHolding(*prefixes, nativePath, inFolder);
    return holder == nullptr ? nativePath : MatchCaseInPrefix(holder->folder, inFolder);
}

}  // namespace platform::linux_detail
