/*
 * Turns a Windows path with a drive letter into a host path by reading that drive's entry in the
 * prefix's dosdevices folder. WineDrivePath first checks the letter and separator, converts the
 * rest with ToNativePath, and lstats the drive entry. When the entry is a link, WineDrivePath
 * reads its target, resolving a relative target as text against dosdevices through
 * ResolveRelative; an entry that is not a link is used as the drive folder itself.
 * DriveLinkOfCurrentPrefix only builds the link path from WINEPREFIX and reads nothing.
 */
#include "platform/linux/wine/drive_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdlib>

#include "platform/paths.h"

namespace platform::linux_detail {

namespace {

// A relative link target read against the folder holding the link, "." and ".." resolved
// on the text: the dosdevices folder of a prefix is a real folder, never a link.
std::string ResolveRelative(std::string folder, const std::string& target) {
    // Each slash-separated part is applied in turn. With folder "/p/dosdevices" and target
    // "../drive_c", ".." gives "/p" and then "/p/drive_c".
    std::size_t pos = 0;
    while (pos <= target.size()) {
        std::size_t end = target.find('/', pos);
        if (end == std::string::npos) {
            end = target.size();
        }
        const std::string part = target.substr(pos, end - pos);
        if (part == "..") {
            const std::size_t slash = folder.find_last_of('/');
            // ".." removes the last component but never goes past the root: "/x" becomes "/".
            folder.erase(slash == std::string::npos || slash == 0 ? 1 : slash);
        } else if (!part.empty() && part != ".") {
            if (folder.back() != '/') {
                folder += '/';
            }
            folder += part;
        }
        pos = end + 1;
    }
    return folder;
}

}  // namespace

bool StartsWithDrive(std::string_view path) {
    // The cast to unsigned char keeps isalpha defined for bytes above 0x7F.
    return path.size() >= 2 && path[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(path[0])) != 0;
}

std::string DosDeviceLink(const std::string& prefix, char letter) {
    // The letter is lowered, so 'C' and 'c' give the same link "…/dosdevices/c:".
    return prefix + "/dosdevices/" +
           static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) + ":";
}

std::string DriveLinkOfCurrentPrefix(char letter) {
    const char* prefix = std::getenv("WINEPREFIX");
    // An empty WINEPREFIX is treated like an unset one.
    return prefix == nullptr || *prefix == '\0' ? std::string() : DosDeviceLink(prefix, letter);
}

std::string WineDrivePath(const std::string& prefix, const std::string& windowsPath) {
    if (prefix.empty() || !StartsWithDrive(windowsPath)) {
        return {};
    }
    std::string rest;
    if (windowsPath.size() > 2) {
        // "C:x" is relative to the drive's current folder, which has no host path here.
        if (windowsPath[2] != '\\' && windowsPath[2] != '/') {
            return {};
        }
        // Slashes for backslashes; empty for a NUL or a share ("C:\\server").
        rest = ToNativePath(windowsPath.substr(2));
        if (rest.empty()) {
            return {};
        }
    }
    const std::string link = DosDeviceLink(prefix, windowsPath[0]);
    struct stat st {};
    // A missing entry means the prefix has no such drive.
    if (lstat(link.c_str(), &st) != 0) {
        return {};
    }
    std::string drive = link;
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = readlink(link.c_str(), target, sizeof target);
        // A result that fills the buffer may be truncated, so it is rejected like a failed read.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) {
            return {};
        }
        const std::string text(target, static_cast<std::size_t>(n));
        drive = text[0] == '/' ? text : ResolveRelative(prefix + "/dosdevices", text);
    }
    // Trailing slashes are trimmed because `rest` starts with '/'. A target of "/" therefore
    // becomes empty, and "Z:\home" gives "/home".
    while (!drive.empty() && drive.back() == '/') {
        drive.pop_back();
    }
    // "Z:" alone, with a target of "/", leaves both parts empty, so the root is returned.
    if (drive.empty() && rest.empty()) {
        return "/";
    }
    return drive + rest;
}

}  // namespace platform::linux_detail
