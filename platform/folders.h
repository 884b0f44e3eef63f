// Special folders and folder operations, with the contracts of their Win32 namesakes.
// Paths are in the program's form (backslash separators).
#pragma once
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

// The user's own temporary folder, never one shared with other users, with a trailing
// backslash, copied into buffer (NUL-terminated when it fits). Returns the length of the path;
// when bufferLength is too small, the length needed; 0 (buffer untouched) when the user has
// no private temporary folder.
DWORD GetTempPathA(DWORD bufferLength, char* buffer);

// The special folder `folder` (a CSIDL value) into path (MAX_PATH characters). 0 on success.
LONG SHGetFolderPathA(void* owner, int folder, void* token, DWORD flags, char* path);

// The short form of an existing path into shortPath. Returns its length, the length needed
// when the buffer is too small, or 0 when the path does not exist.
DWORD GetShortPathNameA(const char* longPath, char* shortPath, DWORD bufferLength);

// Creates one folder (its parent must exist). A folder inside the temporary folder is made
// private to the user. False when it was not created (also when it exists already).
bool CreateFolder(const std::string& path);

// Whether the path names, itself and not through a link, a folder of the user's own that no
// one else may write into (never the file system's root). Only such a folder is emptied.
bool FolderIsPrivate(const std::string& path);

// Whether files may be created in the folder: it must be the user's own (or the system's)
// and no other user may write into it, unless it is a sticky shared folder such as /tmp.
bool FolderIsTrusted(const std::string& path);

// Names (without folder) of the regular files matching a pattern such as "C:\dir\*.lng";
// '*' and '?' match within the last component only. Order is the host's.
std::vector<std::string> ListFolder(const std::string& pattern);

// Deletes every regular file that matches the pattern, but the one named `except`, when the
// pattern's folder is private (FolderIsPrivate); nothing is ever deleted through a link: not
// the folder's, and a link inside it goes itself, not what it names. Failures are passed
// over. Returns how many files were deleted.
int DeleteFiles(const std::string& pattern, const std::string& except = {});

// Deletes one file. True when it is gone afterwards.
bool DeleteOneFile(const std::string& path);

}  // namespace platform
