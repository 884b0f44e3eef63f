#include "platform/linux/xdg_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::linux_detail {

namespace {
std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v != nullptr && v[0] == '/') {
        std::string s(v);
        while (s.size() > 1 && s.back() == '/') {
            s.pop_back();
        }
        return s;
    }
    return {};
}
}  // namespace

std::string HomeDir() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/";
}

std::string TempDir() {
    // A folder shared with other users (/tmp) would let any of them plant the program's
    // folder, its downloads or a link in it first. The user's own choice comes first; then
    // the session's runtime folder, private by definition and emptied at logout, so that a
    // setup left by a killed run does not outlive the session; then the cache home, the
    // user's own folder on every account (what Windows's per-user temporary folder is).
    for (const std::string& candidate : {AbsoluteEnv("TMPDIR"), AbsoluteEnv("XDG_RUNTIME_DIR")}) {
        if (IsPrivateFolder(candidate)) {
            return candidate;
        }
    }
    const std::string cache = CacheHome();
    if (MakePrivateDirs(cache) && IsPrivateFolder(cache)) {
        return cache;
    }
    return {};
}

std::string ConfigHome() {
    std::string c = AbsoluteEnv("XDG_CONFIG_HOME");
    return c.empty() ? HomeDir() + "/.config" : c;
}

std::string DataHome() {
    std::string d = AbsoluteEnv("XDG_DATA_HOME");
    return d.empty() ? HomeDir() + "/.local/share" : d;
}

std::string CacheHome() {
    std::string c = AbsoluteEnv("XDG_CACHE_HOME");
    return c.empty() ? HomeDir() + "/.cache" : c;
}

std::string RuntimeDir() {
    std::string r = AbsoluteEnv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!r.empty() && stat(r.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return r;
    }
    return {};
}

bool IsPrivateFolderStat(const struct stat& st) {
    struct stat root {};
    if (stat("/", &root) != 0) {
        return false;
    }
    // Whatever the spelling ("/", "/.", "/tmp/.."), the root is everybody's.
    const bool isRoot = st.st_dev == root.st_dev && st.st_ino == root.st_ino;
    return !isRoot && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsPrivateFolder(const std::string& nativePath) {
    struct stat st {};
    return !nativePath.empty() && lstat(nativePath.c_str(), &st) == 0 && IsPrivateFolderStat(st);
}

bool MakePrivateDirs(const std::string& nativePath) {
    if (nativePath.empty()) {
        return false;
    }
    struct stat st {};
    if (stat(nativePath.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    const auto slash = nativePath.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (!MakePrivateDirs(nativePath.substr(0, slash))) {
            return false;
        }
    }
    return mkdir(nativePath.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace platform::linux_detail
