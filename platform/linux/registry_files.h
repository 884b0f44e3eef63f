// Reading a whole hive, profile or desktop-entry file at once. Internal to the Linux layer.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::linux_detail {

enum class WholeFile {
    Missing,     // nothing of that name
    Unreadable,  // something there that cannot be read: not a file, too large, no right
    Read,
};

// A regular file at the host path opened for reading (never blocking on a pipe planted under
// the name); -1 when there is none.
int OpenRegularForReading(const std::string& nativePath);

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

// An open file, closed when it goes.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Up to `length` bytes of the file from `offset` on into `out` (fewer at its end); false on a
// read error.
bool ReadAt(int fd, std::uint64_t offset, std::size_t length, std::string& out);

// The whole content of the file at the host path, when it is at most maxSize bytes.
WholeFile ReadWholeFile(const std::string& nativePath, std::size_t maxSize, std::string& bytes);

}  // namespace platform::linux_detail
