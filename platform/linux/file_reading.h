// Reading files safely: a regular file only, never blocking on a pipe planted under its name,
// whole or a part at a time. Internal to the Linux layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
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

// Reads of the open file as ReadAt makes them, only as far as `limit`: a file that grows
// meanwhile is read as it was.
std::function<bool(std::uint64_t, std::size_t, std::string&)> ReaderOf(
    int fd, std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

// The whole content of the file at the host path, when it is at most maxSize bytes.
WholeFile ReadWholeFile(const std::string& nativePath, std::size_t maxSize, std::string& bytes);

}  // namespace platform::linux_detail
