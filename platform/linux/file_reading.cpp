/*
 * Reads files through open descriptors: an owner that closes its descriptor when it goes,
 * positioned reads that retry on interruption, a reader capped at a limit, and a whole-file read
 * through InputFile with a size cap.
 */
#include "platform/linux/file_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace platform::linux_detail {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool ReadAt(int fd, std::uint64_t offset, std::size_t length, std::string& out) {
    out.resize(length);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n =
            pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
        // An interrupted read is retried; it says nothing about the file.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            out.clear();
            return false;
        }
        // End of file: fewer bytes than asked, and still a success.
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

std::function<bool(std::uint64_t, std::size_t, std::string&)> ReaderOf(int fd,
                                                                       std::uint64_t limit) {
    return [fd, limit](std::uint64_t offset, std::size_t length, std::string& out) {
        // With limit 100, offset 90 and length 20 this reads 10 bytes; from offset 120 it reads
        // nothing and succeeds with an empty result.
        const std::uint64_t left = offset < limit ? limit - offset : 0;
        return ReadAt(fd, offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, left)),
                      out);
    };
}

WholeFile ReadWholeFile(const std::string& nativePath, std::size_t maxSize, std::string& bytes) {
    bytes.clear();
    struct stat st {};
    // Only a missing name is Missing; other stat failures fall through so the open decides, giving
    // Unreadable.
    if (nativePath.empty() || (stat(nativePath.c_str(), &st) != 0 && errno == ENOENT)) {
        return WholeFile::Missing;
    }
    InputFile file;
    if (!file.Open(ToModulePath(nativePath)) || file.Size() > maxSize) {
        return WholeFile::Unreadable;
    }
    bytes.resize(static_cast<std::size_t>(file.Size()));
    // Shrinks to what was read, so a file that shrank after the size was taken yields fewer bytes.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return file.Failed() ? WholeFile::Unreadable : WholeFile::Read;
}

}  // namespace platform::linux_detail
