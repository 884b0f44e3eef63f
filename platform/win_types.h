// The few Win32 types, limits and status codes whose exact values the modules rely on.
// Defined here rather than taken from any system header, so the Linux layer stands alone.
#pragma once
#include <cstdint>

namespace platform {

using DWORD = std::uint32_t;
using LONG = std::int32_t;

inline constexpr DWORD MAX_PATH = 260;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

// Folder numbers of SHGetFolderPathA.
inline constexpr int CSIDL_APPDATA = 0x1A;

}  // namespace platform
