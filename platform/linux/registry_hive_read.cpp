#include "platform/linux/registry_hive_read.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/linux/registry_files.h"

namespace platform::linux_detail {

namespace {

// What tells one file apart from another, or from itself changed: a change always moves the
// change time, and a file replaced is a new inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

bool ReadAt(int fd, std::uint64_t offset, std::size_t length, std::string& out) {
    out.resize(length);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n =
            pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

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

HiveLookup OnlyTheRoot(const std::vector<std::string>& path) {
    HiveLookup found;
    found.keyFound = path.empty();
    return found;
}

}  // namespace

HiveLookup ReadFromHive(const std::string& nativePath, std::string_view rootName,
                        const std::vector<std::string>& path, const std::string* valueName) {
    const Descriptor fd(OpenRegularForReading(nativePath));
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) > kMaxHiveSize) {
        return OnlyTheRoot(path);
    }
    const FileIdentity identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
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
            built->Build(upToSize, size, rootName, failed);
            if (failed) {
                return OnlyTheRoot(path);
            }
            index = built;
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
        if (fstat(fd.Get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) > kMaxHiveSize ||
            !ReadAt(fd.Get(), 0, static_cast<std::size_t>(st.st_size), bytes)) {
            return OnlyTheRoot(path);
        }
        HiveKey root(std::string{rootName});
        ParseHive(bytes, rootName, root);
        return LookUpInTree(root, path, valueName);
    } catch (const std::bad_alloc&) {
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
