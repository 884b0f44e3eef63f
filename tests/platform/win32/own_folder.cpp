/*
 * Locates the running test program's folder, gives a per-process run number, makes file links that
 * are checked to exist, and picks new temporary folders.
 */
#include "tests/platform/win32/own_folder.h"

#include <windows.h>

std::filesystem::path OwnFolder() {
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    return std::filesystem::path(std::wstring(self, length)).parent_path();
}

unsigned long RunNumber() {
    return GetCurrentProcessId();
}

bool MakeFileLink(const std::filesystem::path& link, const std::filesystem::path& target) {
    // Wine reports success and makes nothing: the entry must be there afterwards.
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        return false;
    }
    WIN32_FIND_DATAW entry{};
    const HANDLE found = FindFirstFileW(link.c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(found);
    return true;
}

std::filesystem::path FreshFolder(const std::string& purpose) {
    const auto base = std::filesystem::temp_directory_path();
    // create_directories returns false for a folder that already exists, so a leftover one is
    // passed over and the next attempt number makes a new name.
    for (unsigned attempt = 0;; ++attempt) {
        const auto folder =
            base / ("vm-" + purpose + "-" + std::to_string(RunNumber()) + "-" +
                    std::to_string(GetTickCount64()) + "-" + std::to_string(attempt));
        if (std::filesystem::create_directories(folder)) {
            return folder;
        }
    }
}
