/*
 * Reads, writes and removes registry text values directly with the W functions, mapping the Root
 * and View enums onto the predefined keys and the WOW64 view flags. Each call opens its own handle
 * and closes it before returning.
 */
#include "tests/platform/win32/native_registry.h"

#include <windows.h>

namespace native_registry {

namespace {

HKEY Key(Root root) {
    return root == Root::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

REGSAM Flag(View view) {
    return view == View::Bits32 ? KEY_WOW64_32KEY : view == View::Bits64 ? KEY_WOW64_64KEY : 0;
}

}  // namespace

std::wstring Text(Root root, const std::wstring& key, const std::wstring& name, View view) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(Key(root), key.c_str(), 0, KEY_QUERY_VALUE | Flag(view), &k) !=
        ERROR_SUCCESS) {
        return {};
    }
    wchar_t data[1024] = {};
    // One wchar_t is held back so the zeroed buffer always ends in a NUL even if the stored value
    // has none; a longer value fails the query and gives an empty result.
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG s =
        RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    return s == ERROR_SUCCESS && type == REG_SZ ? std::wstring(data) : std::wstring();
}

bool StoreText(Root root, const std::wstring& key, const std::wstring& name,
               const std::wstring& text, View view) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(Key(root), key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | Flag(view), nullptr,
                        &k, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG s =
        RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return s == ERROR_SUCCESS;
}

void RemoveTree(Root root, const std::wstring& key, View view) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(Key(root), key.c_str(), 0, KEY_ALL_ACCESS | Flag(view), &k) ==
        ERROR_SUCCESS) {
        RegDeleteTreeW(k, nullptr);
        RegCloseKey(k);
    }
    // RegDeleteTreeW with no subkey name empties the key but leaves it; this removes the key
    // itself, and a missing key is ignored.
    RegDeleteKeyExW(Key(root), key.c_str(), Flag(view), 0);
}

std::wstring RunName() {
    return L"VelorinMenuTest-" + std::to_wstring(GetCurrentProcessId());
}

}  // namespace native_registry
