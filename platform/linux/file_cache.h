// What reads learnt of a file, kept while the file stays the same file: the registry readers
// index a hive or a Wine registry file once and look values up in the index until the file is
// changed or replaced. Internal to the Linux layer.
#pragma once
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::linux_detail {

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

inline FileIdentity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// What reads learnt of each file, kept while the file stays the same file; shared by the
// callers of one process.
template <class T>
class FileCache {
  public:
    // The entry of the file at `path` when it was made from the file as it is; a stale one is
    // let go.
    std::shared_ptr<const T> Find(const std::string& path, const FileIdentity& identity) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = entries_.find(path);
        if (it == entries_.end()) {
            return nullptr;
        }
        if (it->second.identity == identity) {
            return it->second.value;
        }
        entries_.erase(it);
        return nullptr;
    }
    void Put(const std::string& path, const FileIdentity& identity,
             std::shared_ptr<const T> value) {
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_[path] = {identity, std::move(value)};
    }
    void Erase(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.erase(path);
    }
    void Clear() {
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

  private:
    struct Entry {
        FileIdentity identity;
        std::shared_ptr<const T> value;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace platform::linux_detail
