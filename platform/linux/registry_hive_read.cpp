/*
 * Answers registry lookups from a hive file through a cache of HiveIndex objects keyed by host
 * path, each tied to the FileIdentity of the file it was built from. ReadFromHive opens and stats
 * the file, reuses the cached index when the identity still matches, or else builds one over the
 * bytes up to the size seen at open and caches it. It then asks LookUpInHive, and on Stale drops
 * the entry and parses the whole file into a tree for this one answer. Every failure, running out
 * of memory included, answers as if only the root existed.
 */
#include "platform/linux/registry_hive_read.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/linux/registry_files.h"

namespace platform::linux_detail {

namespace {

struct CachedIndex {
    FileIdentity identity;
    std::shared_ptr<const HiveIndex> index;
};

std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, CachedIndex>& Cache() {
    static std::map<std::string, CachedIndex> cache;
    return cache;
}

// Nothing found but the root: keyFound is true only for an empty path, which names the root
// itself.
HiveLookup OnlyTheRoot(const std::vector<std::string>& path) {
    HiveLookup found;
    found.keyFound = path.empty();
    return found;
}

}  // namespace

HiveLookup ReadFromHive(const std::string& nativePath, std::string_view rootName,
                        const std::vector<std::string>& path, const std::string* valueName) {
    const FileDescriptor fd(OpenRegularForReading(nativePath));
    struct stat st {};
    // An unopenable, unstattable or over-large file reads as an empty hive.
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) > kMaxHiveSize) {
        return OnlyTheRoot(path);
    }
    const FileIdentity identity = IdentityOf(st);
    try {
        std::shared_ptr<const HiveIndex> index;
        {
            const std::lock_guard<std::mutex> lock(CacheMutex());
            const auto it = Cache().find(nativePath);
            if (it != Cache().end() && it->second.identity == identity) {
                index = it->second.index;
            } else if (it != Cache().end()) {
                Cache().erase(it);
            }
        }
        const HiveReadAt read = [&fd](std::uint64_t offset, std::size_t length, std::string& out) {
            return ReadAt(fd.Get(), offset, length, out);
        };
        if (!index) {
            // The file as it was when opened: one growing meanwhile is read only as far.
            const auto size = static_cast<std::uint64_t>(st.st_size);
            const HiveReadAt upToSize = [&read, size](std::uint64_t offset, std::size_t length,
                                                      std::string& out) {
                const std::uint64_t left = offset < size ? size - offset : 0;
                return read(offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, left)),
                            out);
            };
            auto built = std::make_shared<HiveIndex>();
            bool failed = false;
            // A failed build is not cached; the next read tries again.
            built->Build(upToSize, size, rootName, failed);
            if (failed) {
                return OnlyTheRoot(path);
            }
            index = built;
            // The lock is not held while building, so two threads may both index the same file;
            // the later assignment wins.
            const std::lock_guard<std::mutex> lock(CacheMutex());
            Cache()[nativePath] = {identity, index};
        }
        HiveLookup found;
        switch (LookUpInHive(*index, read, rootName, path, valueName, found)) {
            case LookUpStatus::Done:
                return found;
            case LookUpStatus::ReadError:
                return OnlyTheRoot(path);
            case LookUpStatus::Stale:
                break;
        }
        // The file changed in place without its times showing it, or two keys share a hash:
        // this once the file is parsed whole, and indexed afresh at the next read.
        {
            const std::lock_guard<std::mutex> lock(CacheMutex());
            Cache().erase(nativePath);
        }
        std::string bytes;
        // Stat again: the file may have changed since it was opened, and the read takes its
        // present size.
        if (fstat(fd.Get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) > kMaxHiveSize ||
            !ReadAt(fd.Get(), 0, static_cast<std::size_t>(st.st_size), bytes)) {
            return OnlyTheRoot(path);
        }
        HiveKey root(std::string{rootName});
        ParseHive(bytes, rootName, root);
        return LookUpInTree(root, path, valueName);
    } catch (const std::bad_alloc&) {
        // Memory ran out somewhere above, maybe halfway through a build: the entry is dropped so
        // the next read starts afresh.
        const std::lock_guard<std::mutex> lock(CacheMutex());
        Cache().erase(nativePath);
        return OnlyTheRoot(path);
    }
}

void ForgetHiveIndexes() {
    const std::lock_guard<std::mutex> lock(CacheMutex());
    Cache().clear();
    // Indexing a file of megabytes took heap for its tables, which the allocator keeps for
    // later unless told otherwise: hand back what is free.
    malloc_trim(0);
}

}  // namespace platform::linux_detail
