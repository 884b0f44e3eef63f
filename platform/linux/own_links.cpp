#include "platform/linux/own_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdlib>

namespace platform::linux_detail {

namespace {

// Whether what the link names, read against the link's folder, is a link itself.
bool NamesALink(const std::string& link) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(link.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
        return true;  // unreadable or cut short: not trusted to be direct
    }
    target.resize(static_cast<std::size_t>(n));
    if (target[0] != '/') {
        target = link.substr(0, link.find_last_of('/') + 1) + target;
    }
    struct stat st {};
    return lstat(target.c_str(), &st) != 0 || S_ISLNK(st.st_mode);
}

}  // namespace

std::string RealPathOfOwnLink(const std::string& nativePath, LinkChains chains) {
    struct stat st {};
    if (nativePath.empty() || lstat(nativePath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
        st.st_uid != geteuid() || (chains == LinkChains::Refuse && NamesALink(nativePath))) {
        return {};
    }
    // realpath fails on a dangling link and on a loop (ELOOP), so neither is waited on.
    char* real = realpath(nativePath.c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::string out = real;
    std::free(real);
    if (lstat(out.c_str(), &st) != 0 || st.st_uid != geteuid()) {
        return {};
    }
    return out;
}

}  // namespace platform::linux_detail
