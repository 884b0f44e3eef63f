// The Windows side of the private-profile calls (platform/common/profile_calls.cpp): reading a
// profile file, and what counts as an ordinary file. The calls themselves are the common ones
// rather than Windows' own: these read UTF-8 files as such, and keep the program's rules for
// files made on either system.
#include "platform/common/profile_file.h"
#include "platform/file_io.h"
#include "platform/profile.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {

namespace common {

ProfileFile ReadProfileFile(const std::string& fileName, std::string& bytes) {
    bytes.clear();
    InputFile file;
    if (!file.Open(fileName)) {
        const DWORD attributes = fileName.empty()
                                     ? INVALID_FILE_ATTRIBUTES
                                     : GetFileAttributesW(win32::Widen(fileName).c_str());
        const DWORD error = GetLastError();
        const bool missing = attributes == INVALID_FILE_ATTRIBUTES &&
                             (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
        return missing || fileName.empty() ? ProfileFile::Missing : ProfileFile::Unreadable;
    }
    if (file.Size() > kMaxProfileSize) {
        return ProfileFile::Unreadable;
    }
    bytes.resize(static_cast<std::size_t>(file.Size()));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return file.Failed() ? ProfileFile::Unreadable : ProfileFile::Read;
}

}  // namespace common

bool IsOrdinaryFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN)) !=
            0) {
        return false;
    }
    // "CON", "NUL" and their kin name devices in every folder: opened, they are no disk file.
    return CanOpenForReading(path);
}

}  // namespace platform
