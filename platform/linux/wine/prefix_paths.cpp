/*
 * Maps paths into a Wine prefix in two ways. WineDrivePath turns a Windows drive path into a host
 * path by reading the drive's dosdevices entry and resolving a relative target as text.
 * MatchCaseInPrefix corrects the letter case of a host path below a prefix folder: after trimming
 * and checking the prefix, MatchCaseBelow walks each component, keeping exact names found by lstat
 * and otherwise taking FindWithoutCase's smallest matching entry. Join is shared by both, so no
 * step adds a double slash.
 */
#include "platform/linux/wine/prefix_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstddef>

#include "platform/linux/wine/file_names.h"
#include "platform/paths.h"

namespace platform::linux_detail {

namespace {

// A path has at most PATH_MAX / 2 components; a folder past this many entries is not one
// Wine made for a program.
constexpr std::size_t kMaxComponents = PATH_MAX / 2;
// At most 65536 entries are read from one folder; the best match seen by then is kept.
constexpr std::size_t kMaxEntriesSearched = 1 << 16;

std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A relative link target read against the folder holding the link, "." and ".." resolved
// on the text: the dosdevices folder of a prefix is a real folder, never a link.
std::string ResolveRelative(std::string folder, const std::string& target) {
    std::size_t pos = 0;
    while (pos <= target.size()) {
        std::size_t end = target.find('/', pos);
        if (end == std::string::npos) {
            end = target.size();
        }
        const std::string part = target.substr(pos, end - pos);
        if (part == "..") {
            const std::size_t slash = folder.find_last_of('/');
            // ".." drops the last component but stops at the root: "/x" becomes "/".
            folder.erase(slash == std::string::npos || slash == 0 ? 1 : slash);
        } else if (!part.empty() && part != ".") {
            // Join does not add a second slash after a folder that already ends in '/', such as
            // "/" after a ".." step.
            folder = Join(folder, part);
        }
        pos = end + 1;
    }
    return folder;
}

// The entry of the folder equal to the name without regard to case, the first in byte
// order when several are; empty when none is.
std::string FindWithoutCase(const std::string& folder, const std::string& name) {
    // A folder that cannot be opened yields an empty result, which the caller treats as no match.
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
        // Keeping the smallest match in byte order makes the result independent of readdir order:
        // "Data" beats "data" for "DATA".
        if (candidate != "." && candidate != ".." && FileNamesEqualWithoutCase(candidate, name) &&
            (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    closedir(dir);
    return best;
}

}  // namespace

bool StartsWithDrive(std::string_view path) {
    // The cast to unsigned char keeps isalpha defined for high bytes.
    return path.size() >= 2 && path[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(path[0])) != 0;
}

std::string DosDeviceLink(const std::string& prefix, char letter) {
    // The letter is lowered, so upper and lower case give the same "c:" entry.
    return prefix + "/dosdevices/" +
           static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) + ":";
}

std::string WineDrivePath(const std::string& prefix, const std::string& windowsPath) {
    if (prefix.empty() || !StartsWithDrive(windowsPath)) {
        return {};
    }
    std::string rest;
    if (windowsPath.size() > 2) {
        // "C:x", which is relative to the drive's current folder, is rejected.
        if (windowsPath[2] != '\\' && windowsPath[2] != '/') {
            return {};
        }
        // Slashes for backslashes; empty for a NUL or a share ("C:\\server").
        rest = ToNativePath(windowsPath.substr(2));
        // ToNativePath returns empty for a NUL byte or a share, and that rejects the path.
        if (rest.empty()) {
            return {};
        }
    }
    const std::string link = DosDeviceLink(prefix, windowsPath[0]);
    struct stat st {};
    if (lstat(link.c_str(), &st) != 0) {
        return {};
    }
    std::string drive = link;
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = readlink(link.c_str(), target, sizeof target);
        // A result that fills the buffer may be truncated, so it is rejected.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) {
            return {};
        }
        const std::string text(target, static_cast<std::size_t>(n));
        // An absolute target is used as is; a relative one such as "../drive_c" becomes
        // "<prefix>/drive_c".
        drive = text[0] == '/' ? text : ResolveRelative(prefix + "/dosdevices", text);
    }
    // Trimming lets `rest`, which starts with '/', join with one slash. A target of "/" becomes
    // empty here.
    while (!drive.empty() && drive.back() == '/') {
        drive.pop_back();
    }
    // "Z:" whose target is "/" leaves both parts empty, so the root is returned.
    if (drive.empty() && rest.empty()) {
        return "/";
    }
    return drive + rest;
}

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
        // Empty components from doubled or trailing slashes are skipped and not counted.
        if (name.empty()) {
            pos = end + 1;
            continue;
        }
        // Past kMaxComponents components the walk stops, and the remainder is appended unchanged.
        if (++components > kMaxComponents) {
            break;
        }
        struct stat st {};
        const std::string exact = Join(path, name);
        // lstat checks the exact name first, so the folder is scanned only when the exact name is
        // absent.
        if (lstat(exact.c_str(), &st) == 0) {
            path = exact;
        } else if (const std::string found = FindWithoutCase(path, name); !found.empty()) {
            path = Join(path, found);
        } else {
            break;
        }
        pos = end + 1;
    }
    // After a break, `pos` points at the unmatched component, which is appended with the rest as
    // written. For example, "Drive_C/new/y" under "/p", with only "drive_c" present, gives
    // "/p/drive_c/new/y".
    return pos < relative.size() ? Join(path, relative.substr(pos)) : path;
}

std::string MatchCaseInPrefix(const std::string& prefix, const std::string& nativePath) {
    std::string folder = prefix;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    // The path must lie strictly below the trimmed prefix: for prefix "/p", the paths "/p", "/p/"
    // and "/px/a" come back unchanged.
    if (folder.empty() || nativePath.size() <= folder.size() + 1 ||
        nativePath.compare(0, folder.size(), folder) != 0 || nativePath[folder.size()] != '/') {
        return nativePath;
    }
    return MatchCaseBelow(folder, nativePath.substr(folder.size() + 1));
}

}  // namespace platform::linux_detail
