#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/folders.h"
#include "platform/linux/file_reading.h"
#include "platform/linux/own_links.h"
#include "platform/linux/wine/case_insensitive_path.h"
#include "platform/paths.h"

namespace platform {

namespace linux_detail {

// O_NONBLOCK keeps a FIFO planted under the name from blocking the program; it is cleared
// again once the file is known to be regular.
int OpenRegularForReading(const std::string& native) {
    if (native.empty()) {
        return -1;
    }
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace linux_detail

namespace {

using linux_detail::OpenRegularForReading;

constexpr std::size_t kBufferSize = 64 * 1024;

bool WriteAll(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& modulePath) {
    const auto cut = modulePath.find_last_of('\\');
    if (cut == std::string::npos) {
        return ".";
    }
    return cut == 0 ? "\\" : modulePath.substr(0, cut);
}

// The folder of a host path ("/" for a file at the root).
std::string NativeFolderOf(const std::string& native) {
    const auto slash = native.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : native.substr(0, slash);
}

// The new file of ReplaceFileAtomically is `name` + this + six random characters.
constexpr char kNewSuffix[] = ".new-";

// Removes what killed writes of `name` left in the folder: the user's own regular files
// `name.new-XXXXXX` that no live writer holds locked. Nothing else is touched.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return;
    }
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return;
    }
    const std::string prefix = name + kNewSuffix;
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() != prefix.size() + 6 || !entryName.starts_with(prefix)) {
            continue;
        }
        const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            stale.emplace_back(entryName);
        }
        close(fd);
    }
    for (const std::string& leftover : stale) {
        unlinkat(dirFd, leftover.c_str(), 0);
    }
    closedir(dir);
}

// A regular file opened empty for writing, never through a link, in a folder FolderIsTrusted
// accepts; -1 on failure. extraFlags O_EXCL: only a file this call makes.
int OpenForWriting(const std::string& path, int extraFlags) {
    const std::string native = ToNativePath(path);
    if (native.empty() || !FolderIsTrusted(FolderOf(path))) {
        return -1;
    }
    // O_NONBLOCK: opening a FIFO planted under the name would otherwise wait for a reader
    // for ever. Emptying waits until the name is known to be a regular file.
    const int fd =
        open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | extraFlags,
             0666);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

// ---------------------------------------------------------------- InputFile

struct InputFile::Impl {
    int fd = -1;
    std::uint64_t size = 0;
    std::uint64_t bufferStart = 0;  // file offset of buffer[0]
    std::size_t bufferFill = 0;
    std::size_t bufferPos = 0;
    bool failed = false;
    std::vector<char> buffer = std::vector<char>(kBufferSize);

    bool Refill() {
        bufferStart += bufferFill;
        bufferFill = 0;
        bufferPos = 0;
        for (;;) {
            const ssize_t n = read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                failed = true;
                return false;
            }
            bufferFill = static_cast<std::size_t>(n);
            return n > 0;
        }
    }
};

InputFile::InputFile() : impl_(std::make_unique<Impl>()) {}
InputFile::~InputFile() {
    Close();
}

bool InputFile::Open(const std::string& path) {
    Close();
    impl_->fd = OpenRegularForReading(linux_detail::ExistingPathInPrefix(ToNativePath(path)));
    if (impl_->fd < 0) {
        return false;
    }
    struct stat st {};
    fstat(impl_->fd, &st);
    impl_->size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool InputFile::IsOpen() const {
    return impl_->fd >= 0;
}

void InputFile::Close() {
    if (impl_->fd >= 0) {
        close(impl_->fd);
    }
    impl_->fd = -1;
    impl_->size = 0;
    impl_->bufferStart = 0;
    impl_->bufferFill = 0;
    impl_->bufferPos = 0;
    impl_->failed = false;
}

std::uint64_t InputFile::Size() const {
    return impl_->size;
}

std::uint64_t InputFile::Position() const {
    return impl_->bufferStart + impl_->bufferPos;
}

bool InputFile::Seek(std::uint64_t position) {
    if (impl_->fd < 0) {
        return false;
    }
    if (lseek(impl_->fd, static_cast<off_t>(position), SEEK_SET) < 0) {
        return false;
    }
    impl_->bufferStart = position;
    impl_->bufferFill = 0;
    impl_->bufferPos = 0;
    return true;
}

bool InputFile::AtEnd() {
    if (impl_->fd < 0) {
        return true;
    }
    return impl_->bufferPos >= impl_->bufferFill && !impl_->Refill();
}

bool InputFile::ReadByte(std::uint8_t& byte) {
    if (impl_->fd < 0) {
        return false;
    }
    if (impl_->bufferPos >= impl_->bufferFill && !impl_->Refill()) {
        return false;
    }
    byte = static_cast<std::uint8_t>(impl_->buffer[impl_->bufferPos++]);
    return true;
}

std::size_t InputFile::Read(void* buffer, std::size_t count) {
    if (impl_->fd < 0) {
        return 0;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (impl_->bufferPos >= impl_->bufferFill) {
            // Large reads go straight into the caller's buffer.
            if (count - done >= kBufferSize) {
                impl_->bufferStart += impl_->bufferFill;
                impl_->bufferFill = impl_->bufferPos = 0;
                const ssize_t n = read(impl_->fd, out + done, count - done);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    impl_->failed = n < 0;
                    break;
                }
                impl_->bufferStart += static_cast<std::uint64_t>(n);
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (!impl_->Refill()) {
                break;
            }
        }
        const std::size_t take = std::min(count - done, impl_->bufferFill - impl_->bufferPos);
        std::memcpy(out + done, impl_->buffer.data() + impl_->bufferPos, take);
        impl_->bufferPos += take;
        done += take;
    }
    return done;
}

bool InputFile::Failed() const {
    return impl_->failed;
}

// ---------------------------------------------------------------- OutputFile

struct OutputFile::Impl {
    int fd = -1;
    bool failed = false;
    std::vector<char> buffer;

    bool Flush() {
        if (!buffer.empty()) {
            if (!WriteAll(fd, buffer.data(), buffer.size())) {
                failed = true;
            }
            buffer.clear();
        }
        return !failed;
    }
};

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}
OutputFile::~OutputFile() {
    Close();
}

bool OutputFile::Create(const std::string& path, bool onlyNew) {
    Close();
    impl_->fd = OpenForWriting(path, onlyNew ? O_EXCL : 0);
    impl_->failed = false;
    if (impl_->fd >= 0) {
        impl_->buffer.reserve(kBufferSize);
    }
    return impl_->fd >= 0;
}

bool OutputFile::IsOpen() const {
    return impl_->fd >= 0;
}

bool OutputFile::Write(const void* data, std::size_t count) {
    if (impl_->fd < 0 || impl_->failed) {
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    if (impl_->buffer.size() + count > kBufferSize) {
        if (!impl_->Flush()) {
            return false;
        }
        if (count >= kBufferSize) {
            impl_->failed = !WriteAll(impl_->fd, bytes, count);
            return !impl_->failed;
        }
    }
    impl_->buffer.insert(impl_->buffer.end(), bytes, bytes + count);
    return true;
}

bool OutputFile::Close() {
    if (impl_->fd < 0) {
        return false;
    }
    const bool flushed = impl_->Flush();
    const bool closed = close(impl_->fd) == 0;
    impl_->fd = -1;
    return flushed && closed;
}

// ---------------------------------------------------------------- whole files

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
    std::string native = ToNativePath(path);
    if (native.empty() || !FolderIsTrusted(FolderOf(path))) {
        return false;
    }
    struct stat old {};
    const bool hadOld = lstat(native.c_str(), &old) == 0;
    if (hadOld && S_ISLNK(old.st_mode)) {
        // Dotfile managers (GNU stow) link exactly this file into place: the user's own
        // link is written through by replacing the file it names, when that is the user's
        // own too. A link someone else made is neither written nor followed.
        native = linux_detail::RealPathOfOwnLink(native);
        if (native.empty() || lstat(native.c_str(), &old) != 0 ||
            !FolderIsTrusted(ToModulePath(NativeFolderOf(native)))) {
            return false;
        }
    }
    if (hadOld && !S_ISREG(old.st_mode)) {
        return false;  // never replace a folder or a device
    }
    // The user's own file made read-only to pin it is left as it is (root's as well: its
    // write permission is the owner's bit, not the privilege to ignore it).
    if (hadOld && old.st_uid == geteuid() && (old.st_mode & S_IWUSR) == 0) {
        return false;
    }
    const std::string folder = NativeFolderOf(native);
    RemoveLeftovers(folder, native.substr(native.find_last_of('/') + 1));
    std::string tmpl = native + kNewSuffix + "XXXXXX";
    const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Held until the rename: a later write takes the file for a leftover only once the
    // writer has died.
    flock(fd, LOCK_EX);
    mode_t mode = 0644;
    if (hadOld) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok =
        fchmod(fd, mode) == 0 && WriteAll(fd, content.data(), content.size()) && fsync(fd) == 0;
    if (ok && rename(tmpl.c_str(), native.c_str()) == 0) {
        close(fd);
        // Make the rename itself durable.
        const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            close(dirFd);
        }
        return true;
    }
    unlink(tmpl.c_str());
    close(fd);
    return false;
}

bool CanOpenForReading(const std::string& path) {
    const int fd = OpenRegularForReading(linux_detail::ExistingPathInPrefix(ToNativePath(path)));
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

bool FolderExists(const std::string& path) {
    const std::string native = linux_detail::ExistingPathInPrefix(ToNativePath(path));
    struct stat st {};
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
