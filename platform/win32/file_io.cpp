// Files over CreateFileW, buffered by the C runtime's stream on the handle.
#include "platform/file_io.h"

#include "platform/folders.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/win32/wide_text.h"

namespace platform {

namespace {

std::string FolderOf(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    if (cut == std::string::npos) {
        return ".";
    }
    return cut == 0 || (cut == 2 && path[1] == ':') ? path.substr(0, cut + 1) : path.substr(0, cut);
}

DWORD AttributesOf(const std::wstring& path) {
    return GetFileAttributesW(path.c_str());
}

bool IsDiskFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A regular file opened for reading, shared with every writer and deleter (the file is not
// locked); INVALID_HANDLE_VALUE when there is none.
HANDLE OpenForReading(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && !IsDiskFile(file)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// A C runtime stream over the handle (which it then owns); null (handle closed) on failure.
std::FILE* StreamOf(HANDLE file, int flags, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, mode);
    if (stream == nullptr) {
        _close(fd);
    }
    return stream;
}

// The new file of ReplaceFileAtomically is the name + this + six characters.
constexpr wchar_t kNewSuffix[] = L".new-";

// Removes what killed writes of the file left beside it. A live writer holds its new file
// open without sharing deletion, so only a dead one's can go.
void RemoveLeftovers(const std::wstring& path) {
    const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((path + kNewSuffix + L"??????").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            DeleteFileW((folder + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool WriteAll(HANDLE file, const char* data, std::size_t count) {
    while (count > 0) {
        const DWORD chunk = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
        ::DWORD written = 0;  // Win32's DWORD, not the platform's 32-bit one
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        count -= written;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- InputFile

struct InputFile::Impl {
    std::FILE* stream = nullptr;
    std::uint64_t size = 0;
};

InputFile::InputFile() : impl_(std::make_unique<Impl>()) {}
InputFile::~InputFile() {
    Close();
}

bool InputFile::Open(const std::string& path) {
    Close();
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return false;
    }
    impl_->size = static_cast<std::uint64_t>(size.QuadPart);
    impl_->stream = StreamOf(file, _O_RDONLY, "rb");
    return impl_->stream != nullptr;
}

bool InputFile::IsOpen() const {
    return impl_->stream != nullptr;
}

void InputFile::Close() {
    if (impl_->stream != nullptr) {
        std::fclose(impl_->stream);
    }
    impl_->stream = nullptr;
    impl_->size = 0;
}

std::uint64_t InputFile::Size() const {
    return impl_->size;
}

std::uint64_t InputFile::Position() const {
    if (impl_->stream == nullptr) {
        return 0;
    }
    const auto at = _ftelli64(impl_->stream);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

bool InputFile::Seek(std::uint64_t position) {
    if (impl_->stream == nullptr || position > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    return _fseeki64(impl_->stream, static_cast<__int64>(position), SEEK_SET) == 0;
}

bool InputFile::AtEnd() {
    if (impl_->stream == nullptr) {
        return true;
    }
    const int c = std::fgetc(impl_->stream);
    if (c == EOF) {
        return true;
    }
    std::ungetc(c, impl_->stream);
    return false;
}

bool InputFile::ReadByte(std::uint8_t& byte) {
    if (impl_->stream == nullptr) {
        return false;
    }
    const int c = std::fgetc(impl_->stream);
    if (c == EOF) {
        return false;
    }
    byte = static_cast<std::uint8_t>(c);
    return true;
}

std::size_t InputFile::Read(void* buffer, std::size_t count) {
    return impl_->stream == nullptr ? 0 : std::fread(buffer, 1, count, impl_->stream);
}

bool InputFile::Failed() const {
    return impl_->stream != nullptr && std::ferror(impl_->stream) != 0;
}

// ---------------------------------------------------------------- OutputFile

struct OutputFile::Impl {
    std::FILE* stream = nullptr;
};

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}
OutputFile::~OutputFile() {
    Close();
}

bool OutputFile::Create(const std::string& path, bool onlyNew) {
    Close();
    if (path.empty() || path.find('\0') != std::string::npos || !FolderIsTrusted(FolderOf(path))) {
        return false;
    }
    const std::wstring wide = win32::Widen(path);
    // Never written through a link (junction or symbolic link).
    const DWORD attributes = AttributesOf(wide);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    onlyNew ? CREATE_NEW : OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Emptied only once known to be a file on a disk, not a device or a pipe.
    if (!IsDiskFile(file) || !SetEndOfFile(file)) {
        CloseHandle(file);
        return false;
    }
    impl_->stream = StreamOf(file, _O_WRONLY, "wb");
    return impl_->stream != nullptr;
}

bool OutputFile::IsOpen() const {
    return impl_->stream != nullptr;
}

bool OutputFile::Write(const void* data, std::size_t count) {
    return impl_->stream != nullptr && std::ferror(impl_->stream) == 0 &&
           std::fwrite(data, 1, count, impl_->stream) == count;
}

bool OutputFile::Close() {
    if (impl_->stream == nullptr) {
        return false;
    }
    const bool ok = std::fflush(impl_->stream) == 0 && std::ferror(impl_->stream) == 0;
    const bool closed = std::fclose(impl_->stream) == 0;
    impl_->stream = nullptr;
    return ok && closed;
}

// ---------------------------------------------------------------- whole files

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
    if (path.empty() || path.find('\0') != std::string::npos || !FolderIsTrusted(FolderOf(path))) {
        return false;
    }
    const std::wstring wide = win32::Widen(path);
    const DWORD old = AttributesOf(wide);
    if (old != INVALID_FILE_ATTRIBUTES) {
        // Never a folder or a device; a file the user made read-only is left as it is. A
        // link is left alone too: on Windows making one takes an administrator, so a link
        // where the program keeps a file is none of the user's own doing.
        if ((old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY |
                    FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            return false;
        }
    }
    RemoveLeftovers(wide);
    // The new file beside the old one (same volume: the rename is atomic), held open without
    // sharing deletion while it is written, so that no other writer takes it for a leftover.
    std::wstring tmp;
    HANDLE file = INVALID_HANDLE_VALUE;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        const unsigned seed =
            (GetCurrentProcessId() * 2654435761u) ^ GetTickCount() ^ (++counter * 40503u);
        wchar_t suffix[7];
        for (int i = 0; i < 6; ++i) {
            suffix[i] = L"abcdefghijklmnopqrstuvwxyz0123456789"[(seed >> (i * 5)) % 36];
        }
        suffix[6] = L'\0';
        tmp = wide + kNewSuffix + suffix;
        file = CreateFileW(tmp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool written = WriteAll(file, content.data(), content.size()) && FlushFileBuffers(file);
    CloseHandle(file);
    // MOVEFILE_WRITE_THROUGH: returns once the rename itself is on the disk.
    if (written && MoveFileExW(tmp.c_str(), wide.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(tmp.c_str());
    return false;
}

bool CanOpenForReading(const std::string& path) {
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

bool FolderExists(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    const DWORD attributes = AttributesOf(win32::Widen(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace platform
