// CreateNewFile: CREATE_NEW, so that a name someone took first (a file, or a link planted
// there) is never opened or written through.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/folders.h"
#include "platform/shell.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

namespace {

// The folder part of a path; a drive's root keeps its backslash ("C:" alone would name the
// drive's current folder).
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) {
        return ".";
    }
    std::string folder = path.substr(0, cut);
    return folder.empty() || folder.back() == ':' ? folder + '\\' : folder;
}

}  // namespace

bool CreateNewFile(const std::string& path, std::string_view content) {
    const std::wstring name = win32::Widen(path);
    if (name.empty() || !FolderIsTrusted(FolderOf(path))) {
        return false;
    }
    // The reparse-point flag makes an existing link count as the name itself: it is not
    // followed to create its target.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ::DWORD piece =
            static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
        ::DWORD written = 0;
        ok = WriteFile(file, content.data() + done, piece, &written, nullptr) && written > 0;
        done += written;
    }
    ok = CloseHandle(file) && ok;
    if (!ok) {
        DeleteFileW(name.c_str());
    }
    return ok;
}

}  // namespace platform
