// Private-profile (INI) files with the contracts of their Win32 namesakes: section and entry
// names without regard to case, the first match wins, values trimmed and unquoted, the
// count of characters copied returned. File names are in the program's path form.
#pragma once
#include <cstdint>
#include <string>

#include "platform/win_types.h"

namespace platform {

using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = int;

// The entry's value, else the default (without its trailing blanks), copied into the buffer
// of `size` bytes and cut to fit; returns the bytes copied without the final NUL. A null
// section lists the section names, a null entry the section's entry names, each ended by a
// NUL, the list by a second one.
DWORD GetPrivateProfileStringA(const char* section, const char* entry, const char* defaultText,
                               char* buffer, DWORD size, const char* fileName);

// The entry's value read as an integer (decimal, or 0x hexadecimal, with an optional sign;
// reading stops at the first other character); the default when there is no such entry.
UINT GetPrivateProfileIntA(const char* section, const char* entry, INT defaultValue,
                           const char* fileName);

// Sets the entry (creating the file, the section and the entry as needed); a null value
// removes the entry, a null entry the whole section. Every other line stays as it was.
// Nonzero on success.
BOOL WritePrivateProfileStringA(const char* section, const char* entry, const char* text,
                                const char* fileName);

// Whether the path names an ordinary file: not a folder, not a device, not hidden.
bool IsOrdinaryFile(const std::string& path);

}  // namespace platform
