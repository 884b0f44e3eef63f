#include "platform/folders.h"

#include "platform/common/copy_out.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/linux/xdg_dirs.h"
#include "platform/paths.h"

namespace platform {

using linux_detail::TempDir;

namespace {

// '*' any run of characters, '?' exactly one; "*.*" as on Windows matches every name.
bool MatchesMask(const char* mask, const char* name) {
    if (std::strcmp(mask, "*.*") == 0) {
        return true;
    }
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        if (*mask == '*') {
            starMask = mask++;
            starName = name;
        } else if (*mask == '?' || *mask == *name) {
            ++mask;
            ++name;
        } else if (starMask != nullptr) {
            mask = starMask + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*mask == '*') {
        ++mask;
    }
    return *mask == '\0';
}

std::string ParentOf(const std::string& native) {
    const auto slash = native.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : native.substr(0, slash);
}

// Host form of a folder's path without trailing slashes: "link/" would be resolved through
// the link (whatever lstat or O_NOFOLLOW say), and the link itself is what must be judged.
std::string FolderItself(const std::string& path) {
    std::string native = ToNativePath(path);
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
    }
    return native;
}

// A pattern's folder ("." when it names none, empty for the root) and its mask, the last
// component.
std::pair<std::string, std::string> SplitPattern(const std::string& pattern) {
    const auto cut = pattern.find_last_of('\\');
    if (cut == std::string::npos) {
        return {".", pattern};
    }
    return {pattern.substr(0, cut), pattern.substr(cut + 1)};
}

bool IsRegularFile(const std::string& native) {
    struct stat st {};
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

DWORD GetTempPathA(DWORD bufferLength, char* buffer) {
    const std::string dir = TempDir();
    if (dir.empty()) {
        return 0;
    }
    return common::CopyOut(ToModulePath(dir.back() == '/' ? dir : dir + "/"), buffer, bufferLength);
}

LONG SHGetFolderPathA(void* /*owner*/, int folder, void* /*token*/, DWORD /*flags*/, char* path) {
    constexpr LONG E_INVALIDARG = static_cast<LONG>(0x80070057u);
    constexpr LONG E_FAIL = static_cast<LONG>(0x80004005u);
    if (folder != CSIDL_APPDATA || path == nullptr) {
        return E_INVALIDARG;
    }
    // On Windows the application-data folder always exists; give the XDG one the same
    // guarantee so that a folder made inside it can be created.
    const std::string native = linux_detail::ConfigHome();
    linux_detail::MakePrivateDirs(native);
    const std::string text = ToModulePath(native);
    if (text.size() + 1 > MAX_PATH) {
        return E_FAIL;
    }
    std::memcpy(path, text.c_str(), text.size() + 1);
    return 0;
}

DWORD GetShortPathNameA(const char* longPath, char* shortPath, DWORD bufferLength) {
    if (longPath == nullptr) {
        return 0;
    }
    const std::string native = ToNativePath(longPath);
    struct stat st {};
    if (native.empty() || stat(native.c_str(), &st) != 0) {
        return 0;
    }
    // Linux has no 8.3 names: the short form is the path itself.
    return common::CopyOut(longPath, shortPath, bufferLength);
}

bool CreateFolder(const std::string& path) {
    const std::string native = ToNativePath(path);
    if (native.empty()) {
        return false;
    }
    // The program's folder in the temporary folder is private, like the folder around it.
    const std::string parent = ParentOf(native);
    const mode_t mode = parent == TempDir() ? 0700 : 0777;
    return mkdir(native.c_str(), mode) == 0;
}

bool FolderIsPrivate(const std::string& path) {
    return linux_detail::IsPrivateFolder(FolderItself(path));
}

bool FolderIsTrusted(const std::string& path) {
    const std::string native = FolderItself(path);
    struct stat st {};
    if (native.empty() || lstat(native.c_str(), &st) != 0) {
        return false;
    }
    // A link that another user planted (in /tmp, say) would lead the program's downloads,
    // and its clean-up at quit, into a folder of the attacker's choosing. The user's own
    // links are followed.
    if (S_ISLNK(st.st_mode) && st.st_uid != geteuid() && st.st_uid != 0) {
        return false;
    }
    if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    if (st.st_uid != geteuid() && st.st_uid != 0) {
        return false;
    }
    const bool sticky = (st.st_mode & S_ISVTX) != 0;
    if ((st.st_mode & S_IWOTH) != 0 && !sticky) {
        return false;
    }
    if ((st.st_mode & S_IWGRP) != 0 && !sticky && st.st_gid != getegid()) {
        return false;
    }
    return true;
}

std::vector<std::string> ListFolder(const std::string& pattern) {
    std::vector<std::string> names;
    const auto [folder, mask] = SplitPattern(pattern);
    const std::string native = folder.empty() ? "/" : ToNativePath(folder);
    if (native.empty()) {
        return names;
    }
    DIR* dir = opendir(native.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        if (MatchesMask(mask.c_str(), entry->d_name) &&
            IsRegularFile(native + "/" + entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

int DeleteFiles(const std::string& pattern, const std::string& except) {
    const auto [folder, mask] = SplitPattern(pattern);
    const std::string native = folder.empty() ? "/" : FolderItself(folder);
    if (native.empty()) {
        return 0;
    }
    // The folder is judged on what was opened, never through a link at its end: a link
    // named like it (planted in a shared folder, or the user's own to ~/Downloads) must not
    // get its target emptied.
    const int dirFd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    struct stat st {};
    DIR* dir = nullptr;
    if (fstat(dirFd, &st) != 0 || !linux_detail::IsPrivateFolderStat(st) ||
        (dir = fdopendir(dirFd)) == nullptr) {
        close(dirFd);
        return 0;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        // A link counts by what it names, as in ListFolder, and is removed itself.
        struct stat file {};
        if (entry->d_name != except && MatchesMask(mask.c_str(), entry->d_name) &&
            fstatat(dirFd, entry->d_name, &file, 0) == 0 && S_ISREG(file.st_mode)) {
            names.emplace_back(entry->d_name);
        }
    }
    int deleted = 0;
    for (const std::string& name : names) {
        deleted += unlinkat(dirFd, name.c_str(), 0) == 0 ? 1 : 0;
    }
    closedir(dir);
    return deleted;
}

bool DeleteOneFile(const std::string& path) {
    const std::string native = ToNativePath(path);
    if (native.empty()) {
        return false;
    }
    struct stat st {};
    if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return false;
    }
    unlink(native.c_str());
    return lstat(native.c_str(), &st) != 0;
}

}  // namespace platform
