#include "platform/linux/wine/prefixes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/linux/file_reading.h"
#include "platform/linux/own_links.h"
#include "platform/linux/wine/prefix_sources.h"

namespace platform::linux_detail {

namespace {

constexpr std::string_view kRegistryHeader = "WINE REGISTRY Version 2";

bool StartsWithRegistryHeader(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    const int fd = OpenRegularForReading(path);
    if (fd < 0) {
        return false;
    }
    char buffer[kRegistryHeader.size() + 2];
    std::size_t got = 0;
    while (got < sizeof buffer) {
        const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    const std::string_view head(buffer, got);
    if (head.substr(0, kRegistryHeader.size()) != kRegistryHeader) {
        return false;
    }
    const std::string_view end = head.substr(kRegistryHeader.size());
    return end.empty() || end[0] == '\n' || end == "\r\n";
}

// The checks of IsWinePrefix: the folder the prefix is known by (the folder itself, or the
// real folder the user's own link names directly: a chain of links is refused), empty when
// it fails; `st` keeps what lstat told of that folder.
std::string Accept(const std::string& folder, struct stat& st) {
    if (folder.empty() || lstat(folder.c_str(), &st) != 0) {
        return {};
    }
    std::string known =
        S_ISLNK(st.st_mode) ? RealPathOfOwnLink(folder, LinkChains::Refuse) : folder;
    struct stat devices {};
    if (known.empty() || (known != folder && lstat(known.c_str(), &st) != 0) ||
        !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        !StartsWithRegistryHeader(known + "/system.reg") ||
        lstat((known + "/dosdevices").c_str(), &devices) != 0 || !S_ISDIR(devices.st_mode)) {
        return {};
    }
    return known;
}

}  // namespace

bool IsWinePrefix(const std::string& folder) {
    struct stat st {};
    return !Accept(folder, st).empty();
}

std::vector<WinePrefix> FindWinePrefixes() {
    std::vector<WinePrefix> found;
    std::vector<std::pair<dev_t, ino_t>> ids;
    for (WinePrefix& candidate : WinePrefixCandidates()) {
        while (candidate.folder.size() > 1 && candidate.folder.back() == '/') {
            candidate.folder.pop_back();
        }
        struct stat st {};
        std::string known = Accept(candidate.folder, st);
        if (known.empty()) {
            continue;
        }
        std::size_t i = 0;
        while (i < ids.size() && ids[i] != std::make_pair(st.st_dev, st.st_ino)) {
            ++i;
        }
        if (i == ids.size()) {
            if (found.size() == kMaxWinePrefixes) {
                continue;
            }
            ids.emplace_back(st.st_dev, st.st_ino);
            found.push_back({std::move(known), std::string()});
        }
        // A prefix named again, by its manager this time: its wine is the one. Each other
        // name it has is kept, for paths given through it.
        WinePrefix& prefix = found[i];
        if (prefix.wine.empty()) {
            prefix.wine = std::move(candidate.wine);
        }
        if (candidate.folder != prefix.folder && prefix.names.size() < kMaxWinePrefixes &&
            std::find(prefix.names.begin(), prefix.names.end(), candidate.folder) ==
                prefix.names.end()) {
            prefix.names.push_back(std::move(candidate.folder));
        }
    }
    return found;
}

}  // namespace platform::linux_detail
