// The registry calls the modules use, with the contracts, status codes and constants of their
// Win32 namesakes. On Linux each root is a hive file in the regedit export text format, in
// the user's data folder; the values of HKCU's Run key are the user's autostart entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

using BYTE = std::uint8_t;
using REGSAM = DWORD;

struct HKEY__;
using HKEY = HKEY__*;

// The predefined root keys carry the numbers Win32 gives them.
inline HKEY PredefinedKey(std::uint32_t number) {
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(number));
}
inline const HKEY HKEY_CLASSES_ROOT = PredefinedKey(0x80000000u);
inline const HKEY HKEY_CURRENT_USER = PredefinedKey(0x80000001u);
inline const HKEY HKEY_LOCAL_MACHINE = PredefinedKey(0x80000002u);
inline const HKEY HKEY_USERS = PredefinedKey(0x80000003u);
inline const HKEY HKEY_CURRENT_CONFIG = PredefinedKey(0x80000005u);
inline const HKEY HKEY_DYN_DATA = PredefinedKey(0x80000006u);

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Options and dispositions of RegCreateKeyExA.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// A handle whose key another call deleted.
inline constexpr LONG ERROR_KEY_DELETED = 1018;

// Opens an existing key below `key` (subKey null or empty: the key itself).
// ERROR_FILE_NOT_FOUND when a level is missing; *result is null on every failure.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM samDesired, HKEY* result);

// Opens the key, creating every missing level first. Needs KEY_CREATE_SUB_KEY on `key`.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, const char* className,
                     DWORD options, REGSAM samDesired, const void* securityAttributes, HKEY* result,
                     DWORD* disposition);

// The value's type and data. Texts of the string types come in the ANSI form (UTF-8 here)
// with their NUL. With data null only the size is reported; when *dataSize is too small the
// size needed is stored and ERROR_MORE_DATA returned. Needs KEY_QUERY_VALUE.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize);

// The value's data in each layer of the registry, in their order, as RegQueryValueExA hands it
// out, and empty where a layer lacks the key or the value: for a reader that must look past a
// value naming a program that is gone to one that is there. On Linux HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER are the menu's own hive over each known Wine prefix's registry (a prefix's
// drive paths come as host paths); any other root, and the Windows registry, is one layer.
// `key` is a predefined root or a handle opened with KEY_QUERY_VALUE.
std::vector<std::string> RegQueryValueLayersA(HKEY key, const char* subKey, const char* valueName);

// Stores (or replaces) the value; texts of the string types are taken in the ANSI form.
// Needs KEY_SET_VALUE.
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);

// ERROR_FILE_NOT_FOUND when there is no such value. Needs KEY_SET_VALUE.
LONG RegDeleteValueA(HKEY key, const char* valueName);

// Closing a predefined key does nothing and succeeds.
LONG RegCloseKey(HKEY key);

// Reads may keep what they learnt of a hive for as long as it stays unchanged, since
// start-up reads the same hives many times over; this lets it go once those reads are done.
void ForgetRegistryReads();

// Reads note which registry files they read and how each was; this starts a new note. The
// Windows registry is live: nothing is noted there.
void StartRegistryReadNote();

// Whether a file noted since StartRegistryReadNote has changed, appeared or gone since: one
// look at each file's status, nothing read. Always true on Windows, whose registry is read
// afresh at little cost.
bool RegistryChangedSinceNote();

}  // namespace platform
