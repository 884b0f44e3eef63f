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
    std::string t = AbsoluteEnv("TMPDIR");
    return t.empty() ? "/tmp" : t;
}

std::string ConfigHome() {
    std::string c = AbsoluteEnv("XDG_CONFIG_HOME");
    return c.empty() ? HomeDir() + "/.config" : c;
}

std::string DataHome() {
    std::string d = AbsoluteEnv("XDG_DATA_HOME");
    return d.empty() ? HomeDir() + "/.local/share" : d;
}

std::string RuntimeDir() {
    std::string r = AbsoluteEnv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!r.empty() && stat(r.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return r;
    }
    return {};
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
