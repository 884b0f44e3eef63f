// Special folders and folder operations over the W functions. What Linux decides from owners
// and mode bits, Windows decides by access lists: every user's profile (with the temporary
// and application-data folders in it) is open to that user, SYSTEM and the administrators
// only. "Private" is therefore a folder inside the user's own folders, "trusted" any existing
// folder: Windows itself refuses a file in a folder the user may not write.
#include "platform/folders.h"

#include "platform/common/copy_out.h"

#include <shlobj.h>
#include <windows.h>

#include <cstring>

#include "platform/common/names_without_case.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// A pattern's folder ("." when it names none) and its mask, the last component.
std::pair<std::string, std::string> SplitPattern(const std::string& pattern) {
    const auto cut = pattern.find_last_of("\\/");
    if (cut == std::string::npos) {
        return {".", pattern};
    }
    return {cut == 0 || (cut == 2 && pattern[1] == ':') ? pattern.substr(0, cut + 1)
                                                        : pattern.substr(0, cut),
            pattern.substr(cut + 1)};
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/') &&
           !(path.size() == 3 && path[1] == L':')) {
        path.pop_back();
    }
    return path;
}

// The full path, separators as '\', no trailing one; empty when it cannot be made.
std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return {};
    }
    std::wstring full(needed, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed) {
        return {};
    }
    full.resize(got);
    return WithoutTrailingSeparators(full);
}

std::wstring TempPathW() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return n == 0 || n > MAX_PATH ? std::wstring() : std::wstring(buffer, n);
}

std::wstring ShellFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) {
        return {};
    }
    return buffer;
}

// Whether `inner` is `outer` or lies inside it, without regard to case.
bool IsInside(const std::wstring& inner, const std::wstring& outer) {
    if (outer.empty() || inner.size() < outer.size() ||
        CompareStringOrdinal(inner.c_str(), static_cast<int>(outer.size()), outer.c_str(),
                             static_cast<int>(outer.size()), TRUE) != CSTR_EQUAL) {
        return false;
    }
    return inner.size() == outer.size() || inner[outer.size()] == L'\\' || outer.back() == L'\\';
}

bool IsFileAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The regular files a pattern finds, by name.
template <class Visit>
void ForEachFile(const std::string& pattern, Visit visit) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(win32::Widen(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (IsFileAttributes(found.dwFileAttributes)) {
            visit(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

DWORD GetTempPathA(DWORD bufferLength, char* buffer) {
    // Windows' own choice (TMP, TEMP, the profile): the per-user folder in the profile unless
    // the user has set another. One that does not exist is no temporary folder at all.
    const std::wstring dir = TempPathW();
    const DWORD attributes =
        dir.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return 0;
    }
    return common::CopyOut(win32::Narrow(dir), buffer, bufferLength);
}

LONG SHGetFolderPathA(void* /*owner*/, int folder, void* /*token*/, DWORD /*flags*/, char* path) {
    // Only the application-data folder is asked for, as on Linux. (Win32's own constant: the
    // header's macro hides the platform's same-named one.)
    if (folder != CSIDL_APPDATA || path == nullptr) {
        return E_INVALIDARG;
    }
    // CSIDL_FLAG_CREATE: the folder is made when the profile lacks it, so that the program's
    // own folder inside it can be created.
    const std::wstring dir = ShellFolder(CSIDL_APPDATA | CSIDL_FLAG_CREATE);
    if (dir.empty()) {
        return E_FAIL;
    }
    const std::string text = win32::Narrow(dir);
    if (text.size() + 1 > MAX_PATH) {
        return E_FAIL;
    }
    std::memcpy(path, text.c_str(), text.size() + 1);
    return 0;
}

DWORD GetShortPathNameA(const char* longPath, char* shortPath, DWORD bufferLength) {
    if (longPath == nullptr || *longPath == '\0') {
        return 0;
    }
    const std::wstring wide = win32::Widen(longPath);
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0) {
        return 0;
    }
    std::wstring shortForm(needed, L'\0');
    const DWORD got = GetShortPathNameW(wide.c_str(), shortForm.data(), needed);
    if (got == 0 || got >= needed) {
        return 0;
    }
    shortForm.resize(got);
    return common::CopyOut(win32::Narrow(shortForm), shortPath, bufferLength);
}

bool CreateFolder(const std::string& path) {
    // A folder made in the temporary folder inherits its access list, the user's alone.
    return !path.empty() && CreateDirectoryW(win32::Widen(path).c_str(), nullptr) != 0;
}

bool FolderIsPrivate(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const std::wstring full = FullPath(win32::Widen(path));
    const DWORD attributes =
        full.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(full.c_str());
    // A junction or link is judged as itself: never emptied through it.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    // Never a drive's root ("C:\"), whatever the user's folders are set to.
    if (full.size() <= 3) {
        return false;
    }
    for (const std::wstring& own :
         {FullPath(TempPathW()), FullPath(ShellFolder(CSIDL_PROFILE)),
          FullPath(ShellFolder(CSIDL_APPDATA)), FullPath(ShellFolder(CSIDL_LOCAL_APPDATA))}) {
        if (own.size() > 3 && IsInside(full, own)) {
            return true;
        }
    }
    return false;
}

bool FolderIsTrusted(const std::string& path) {
    const DWORD attributes =
        path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(win32::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> ListFolder(const std::string& pattern) {
    std::vector<std::string> names;
    ForEachFile(pattern, [&](const wchar_t* name) { names.push_back(win32::Narrow(name)); });
    return names;
}

int DeleteFiles(const std::string& pattern, const std::string& except) {
    const auto [folder, mask] = SplitPattern(pattern);
    if (!FolderIsPrivate(folder)) {
        return 0;
    }
    const std::string prefix = folder.back() == '\\' ? folder : folder + "\\";
    std::vector<std::string> names;
    ForEachFile(pattern, [&](const wchar_t* name) {
        std::string narrow = win32::Narrow(name);
        // Windows names are the same without regard to case.
        if (except.empty() || !common::NamesEqual(narrow, except)) {
            names.push_back(std::move(narrow));
        }
    });
    int deleted = 0;
    for (const std::string& name : names) {
        // A link goes itself, never what it names.
        deleted += DeleteFileW(win32::Widen(prefix + name).c_str()) ? 1 : 0;
    }
    return deleted;
}

bool DeleteOneFile(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const std::wstring wide = win32::Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    DeleteFileW(wide.c_str());
    return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace platform
