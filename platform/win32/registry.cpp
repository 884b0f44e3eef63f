// The registry calls over the real registry, through the W functions: names and texts cross
// the boundary in UTF-8 and are kept in UTF-16, so nothing outside the code page is lost.
// The menu reads the keys of programs whose installers are 32-bit: HKLM is seen as a 32-bit
// program sees it (the 32-bit view first, then the 64-bit view for what the 32-bit one has
// not got), and written in the 32-bit view. HKCU is not redirected, so its Run key is the
// real autorun.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/copy_out.h"
#include "platform/common/live_handles.h"
#include "platform/registry.h"
#include "platform/win32/wide_text.h"

// After the platform headers: from here on ERROR_*, HKEY_*, REG_* and KEY_* are Win32's.
#include <windows.h>

namespace {

// The predefined roots by their numbers. Never a cast: on x64 Windows' own constants are the
// 32-bit numbers sign-extended, which a cast of ours would not reproduce. Outside the
// platform namespace, where the macros' HKEY and LONG are Win32's own.
HKEY PredefinedRoot(std::uintptr_t number) {
    switch (number) {
        case 0x80000000u:
            return HKEY_CLASSES_ROOT;
        case 0x80000001u:
            return HKEY_CURRENT_USER;
        case 0x80000002u:
            return HKEY_LOCAL_MACHINE;
        case 0x80000003u:
            return HKEY_USERS;
        case 0x80000005u:
            return HKEY_CURRENT_CONFIG;
        case 0x80000006u:
            return HKEY_DYN_DATA;
        default:
            return nullptr;
    }
}

}  // namespace

namespace platform {

namespace {

// What one of our handles stands for: the key in each view it was found in. Writes go to the
// first view that has the key; reads try each view in turn.
struct OpenKey {
    ::HKEY views[2] = {nullptr, nullptr};
    // The 64-bit view is looked into only below HKLM.
    bool machine = false;
};

common::LiveHandles<OpenKey>& Handles() {
    static common::LiveHandles<OpenKey> handles;
    return handles;
}

// The views of a handle of ours or of a predefined root; false for anything else.
bool Resolve(HKEY key, OpenKey& out) {
    if (const ::HKEY root = PredefinedRoot(reinterpret_cast<std::uintptr_t>(key))) {
        out = OpenKey{{root, root}, reinterpret_cast<std::uintptr_t>(key) == 0x80000002u};
        if (!out.machine) {
            out.views[1] = nullptr;
        }
        return true;
    }
    return Handles().CopyOf(key, out);
}

// The view flag of each slot: below HKLM the first slot is the 32-bit view, the second the
// 64-bit one; elsewhere there is one slot and no redirection.
REGSAM ViewFlag(const OpenKey& key, int slot) {
    if (!key.machine) {
        return 0;
    }
    return slot == 0 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

::HKEY Primary(const OpenKey& key) {
    return key.views[0] != nullptr ? key.views[0] : key.views[1];
}

HKEY NewHandle(const OpenKey& key) {
    auto* open = new OpenKey(key);
    Handles().Add(open);
    return reinterpret_cast<HKEY>(open);
}

// Null stays null: the W functions take it as the key itself or the default value.
std::wstring WideName(const char* name) {
    return name == nullptr ? std::wstring() : win32::Widen(name);
}

bool IsTextType(::DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The value's type and data as stored (texts in UTF-16); a Win32 status.
LONG QueryRaw(::HKEY key, const std::wstring& name, ::DWORD& type, std::vector<BYTE>& data) {
    for (;;) {
        ::DWORD size = static_cast<::DWORD>(data.size());
        const LONG s = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                        data.empty() ? nullptr : data.data(), &size);
        if (s == ERROR_MORE_DATA || (s == ERROR_SUCCESS && data.empty() && size > 0)) {
            // Asked again with room for it: the value may have grown in between.
            data.resize(size);
            continue;
        }
        if (s == ERROR_SUCCESS) {
            data.resize(size);
        }
        return s;
    }
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD /*options*/, REGSAM samDesired,
                   HKEY* result) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    OpenKey base;
    if (!Resolve(key, base)) {
        return ERROR_INVALID_HANDLE;
    }
    const std::wstring path = WideName(subKey);
    OpenKey opened;
    opened.machine = base.machine;
    // A view that does not have the key is no reason to fail while another has it; any
    // failure other than its absence (a refused right, say) is what is reported.
    LONG status = ERROR_FILE_NOT_FOUND;
    for (int slot = 0; slot < 2; ++slot) {
        if (base.views[slot] == nullptr) {
            continue;
        }
        const LONG s = RegOpenKeyExW(base.views[slot], path.c_str(), 0,
                                     samDesired | ViewFlag(base, slot), &opened.views[slot]);
        if (s != ERROR_SUCCESS) {
            opened.views[slot] = nullptr;
            if (status == ERROR_FILE_NOT_FOUND) {
                status = s;
            }
        }
    }
    if (Primary(opened) == nullptr) {
        return status;
    }
    *result = NewHandle(opened);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, const char* /*className*/,
                     DWORD options, REGSAM samDesired, const void* /*securityAttributes*/,
                     HKEY* result, DWORD* disposition) {
    if (result == nullptr || reserved != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    OpenKey base;
    if (!Resolve(key, base)) {
        return ERROR_INVALID_HANDLE;
    }
    // Made in the view that writes go to: a 32-bit program's below HKLM.
    const int slot = base.views[0] != nullptr ? 0 : 1;
    OpenKey made;
    made.machine = base.machine;
    ::DWORD how = 0;
    const LONG s =
        RegCreateKeyExW(base.views[slot], WideName(subKey).c_str(), 0, nullptr, options,
                        samDesired | ViewFlag(base, slot), nullptr, &made.views[slot], &how);
    if (s != ERROR_SUCCESS) {
        return s;
    }
    if (disposition != nullptr) {
        *disposition = how;
    }
    *result = NewHandle(made);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    if (!Resolve(key, open)) {
        return ERROR_INVALID_HANDLE;
    }
    const std::wstring name = WideName(valueName);
    ::DWORD foundType = REG_NONE;
    std::vector<BYTE> raw;
    LONG s = ERROR_FILE_NOT_FOUND;
    for (::HKEY view : open.views) {
        if (view != nullptr && s == ERROR_FILE_NOT_FOUND) {
            raw.clear();
            s = QueryRaw(view, name, foundType, raw);
        }
    }
    if (s != ERROR_SUCCESS) {
        return s;
    }
    std::string bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
    if (IsTextType(foundType)) {
        std::wstring wide(raw.size() / sizeof(wchar_t), L'\0');
        std::memcpy(wide.data(), raw.data(), wide.size() * sizeof(wchar_t));
        bytes = win32::Narrow(wide);
    }
    return common::CopyOutValue(bytes, foundType, type, data, dataSize);
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type,
                    const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    if (!Resolve(key, open)) {
        return ERROR_INVALID_HANDLE;
    }
    std::string bytes;
    if (dataSize != 0) {
        bytes.assign(reinterpret_cast<const char*>(data), dataSize);
    }
    if (IsTextType(type)) {
        const std::wstring wide = win32::Widen(bytes);
        bytes.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    }
    return RegSetValueExW(Primary(open), WideName(valueName).c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<::DWORD>(bytes.size()));
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
    OpenKey open;
    if (!Resolve(key, open)) {
        return ERROR_INVALID_HANDLE;
    }
    return RegDeleteValueW(Primary(open), WideName(valueName).c_str());
}

LONG RegCloseKey(HKEY key) {
    if (PredefinedRoot(reinterpret_cast<std::uintptr_t>(key)) != nullptr) {
        return ERROR_SUCCESS;
    }
    OpenKey* open = Handles().Take(key);
    if (open == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    for (::HKEY view : open->views) {
        if (view != nullptr) {
            ::RegCloseKey(view);
        }
    }
    delete open;
    return ERROR_SUCCESS;
}

// The registry is one layer here.
std::vector<std::string> RegQueryValueLayersA(HKEY key, const char* subKey, const char* valueName) {
    std::string data;
    HKEY open = nullptr;
    if (RegOpenKeyExA(key, subKey, 0, KEY_QUERY_VALUE, &open) == ERROR_SUCCESS) {
        DWORD size = 0;
        if (RegQueryValueExA(open, valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            data.resize(size);
            if (RegQueryValueExA(open, valueName, nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) {
                size = 0;
            }
            data.resize(std::min<std::size_t>(size, data.size()));
        }
        RegCloseKey(open);
    }
    return {data};
}

// Every call asks the registry itself, which keeps its own keys in memory: there is nothing
// of ours to let go.
void ForgetRegistryReads() {}

// The registry is live and a read of it costs little: nothing to note, and always worth
// reading again.
void StartRegistryReadNote() {}

bool RegistryChangedSinceNote() {
    return true;
}

}  // namespace platform
