/*
 * Reads, writes and removes named values, either in the registry or in a profile file. The root is
 * matched case-insensitively against six hive abbreviations. Any other root that names an ordinary
 * file is treated as a profile file, and the rest fail with StoreFailed. The type letter selects
 * the format: "S" is text, "B" is a 2-byte boolean and "D" is a 4-byte little-endian number. Each
 * registry key opened here is closed before returning, and the close status is reported only when
 * the operation itself succeeded.
 */
#include "registry/registry.h"

#include <algorithm>

#include "misc/text_utils.h"
#include "platform/profile.h"
#include "platform/text.h"

using platform::BYTE;
using platform::DWORD;
using platform::HKEY;

namespace {

// Profile texts are read into a buffer of this size, as the store always did.
constexpr DWORD kProfileBufferSize = 255;

const BYTE* Bytes(const std::string& data) {
    return reinterpret_cast<const BYTE*>(data.data());
}

// "S" of the data read: the data without its last byte (its NUL).
std::string TextOfData(const std::string& data) {
    return platform::DecodeTextLine(std::string_view(data).substr(0, data.size() - 1));
}

// "S": the size first, then the data. A value without any data leaves the default in place.
std::int32_t ReadText(HKEY key, const std::string& name, StoreValue& value) {
    // The first query passes a zero size only to learn how large the value is. Only
    // ERROR_MORE_DATA leads to the second, real read.
    char probe = 0;
    DWORD size = 0;
    std::int32_t status = platform::RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                                     reinterpret_cast<BYTE*>(&probe), &size);
    std::string data;
    if (status == platform::ERROR_MORE_DATA) {
        data.resize(size);
        status = platform::RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(data.data()), &size);
        // The second call may report fewer bytes than the first, so the data is trimmed to what it
        // actually returned.
        data.resize(std::min<std::size_t>(size, data.size()));
    }
    if (status == 0 && !data.empty()) {
        value = TextOfData(data);
    }
    return status;
}

// "B" and "D": a fixed-size buffer; a larger value gives ERROR_MORE_DATA.
std::int32_t ReadFixed(HKEY key, const std::string& name, DWORD size, std::uint32_t& number) {
    BYTE buffer[4] = {0, 0, 0, 0};
    const std::int32_t status =
        platform::RegQueryValueExA(key, name.c_str(), nullptr, nullptr, buffer, &size);
    // The buffer starts zeroed, so a 2-byte "B" read leaves the top bytes 0: FF FF reads as
    // 0xFFFF.
    number = buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) | (std::uint32_t{buffer[3]} << 24);
    return status;
}

}  // namespace

HKEY ResolveRoot(const std::string& root) {
    static const struct {
        const char* text;
        HKEY key;
    } kRoots[] = {
        {"HKCU", platform::HKEY_CURRENT_USER},   {"HKLM", platform::HKEY_LOCAL_MACHINE},
        {"HKU", platform::HKEY_USERS},           {"HKDD", platform::HKEY_DYN_DATA},
        {"HKCC", platform::HKEY_CURRENT_CONFIG}, {"HKCR", platform::HKEY_CLASSES_ROOT},
    };
    const std::string upper = UpperCase(root);
    for (const auto& r : kRoots) {
        if (upper == r.text) {
            return r.key;
        }
    }
    // Only a path to an existing ordinary file is a profile root. Anything else, including a
    // misspelt hive, is absent.
    return platform::IsOrdinaryFile(root) ? RootProfileFile : RootAbsent;
}

std::int32_t ReadValue(const std::string& root, const std::string& key, const std::string& name,
                       const std::string& type, const StoreValue& defaultValue, StoreValue& value) {
    // The default is in place before any step that can fail, so every failing path leaves it as
    // the result.
    value = defaultValue;
    const HKEY resolved = ResolveRoot(root);
    if (resolved == RootAbsent) {
        return StoreFailed;
    }
    const std::string letter = UpperCase(type);
    if (resolved == RootProfileFile) {
        if (letter == "S") {
            char buffer[kProfileBufferSize];
            const DWORD n = platform::GetPrivateProfileStringA(
                key.c_str(), name.c_str(), ValueToText(defaultValue).c_str(), buffer,
                kProfileBufferSize, root.c_str());
            // Only the n characters the call reported are kept, not the whole buffer.
            value = std::string(buffer, n);
        } else {
            // Profile files treat "B" and "D" alike as integers, and they use 0 rather than
            // defaultValue when the entry is missing.
            value = static_cast<std::int32_t>(
                platform::GetPrivateProfileIntA(key.c_str(), name.c_str(), 0, root.c_str()));
        }
        return 0;
    }
    HKEY handle = nullptr;
    std::int32_t status =
        platform::RegOpenKeyExA(resolved, key.c_str(), 0, platform::KEY_QUERY_VALUE, &handle);
    if (status != 0) {
        return status;
    }
    std::uint32_t number = 0;
    if (letter == "S") {
        status = ReadText(handle, name, value);
    } else if (letter == "B") {
        status = ReadFixed(handle, name, 2, number);
        if (status == 0) {
            value = (number & 0xFFFF) != 0;
        }
    } else if (letter == "D") {
        status = ReadFixed(handle, name, 4, number);
        if (status == 0) {
            value = static_cast<std::int32_t>(number);
        }
    }
    const std::int32_t closed = platform::RegCloseKey(handle);
    // A read error takes precedence over a close error. An unknown type letter reads nothing and
    // keeps the default.
    return status != 0 ? status : closed;
}

std::vector<std::string> ReadTextLayers(const std::string& root, const std::string& key,
                                        const std::string& name) {
    const HKEY resolved = ResolveRoot(root);
    // A profile or absent root has a single layer, read as text with an empty default.
    if (resolved == RootAbsent || resolved == RootProfileFile) {
        StoreValue value;
        ReadValue(root, key, name, "S", StoreValue(""), value);
        return {ValueToText(value)};
    }
    std::vector<std::string> texts;
    for (const std::string& data :
         platform::RegQueryValueLayersA(resolved, key.c_str(), name.c_str())) {
        // Each layer's data, with its last byte (its NUL) dropped; an empty layer gives an empty
        // text.
        texts.push_back(data.empty() ? std::string() : TextOfData(data));
    }
    return texts;
}

std::int32_t WriteValue(const std::string& root, const std::string& key, const std::string& name,
                        const std::string& type, const StoreValue& value) {
    const HKEY resolved = ResolveRoot(root);
    if (resolved == RootAbsent) {
        return StoreFailed;
    }
    const std::string letter = UpperCase(type);
    if (resolved == RootProfileFile) {
        // Profile files hold only texts, so "B" and "D" writes fail.
        if (letter != "S") {
            return StoreFailed;
        }
        // A write that failed is not reported as done.
        return platform::WritePrivateProfileStringA(key.c_str(), name.c_str(),
                                                    ValueToText(value).c_str(), root.c_str())
                   ? 0
                   : platform::ERROR_ACCESS_DENIED;
    }
    HKEY handle = nullptr;
    // The key is created if it is missing, so a write never fails for want of the key.
    std::int32_t status = platform::RegCreateKeyExA(
        resolved, key.c_str(), 0, "", platform::REG_OPTION_NON_VOLATILE,
        platform::KEY_CREATE_SUB_KEY | platform::KEY_SET_VALUE, nullptr, &handle, nullptr);
    if (status != 0) {
        return status;
    }
    if (letter == "S") {
        const std::string text = ValueToText(value);
        // The size includes the NUL, which TextOfData strips again on reading.
        status = platform::RegSetValueExA(handle, name.c_str(), 0, platform::REG_SZ, Bytes(text),
                                          static_cast<DWORD>(text.size() + 1));
    } else if (letter == "B") {
        const auto boolean = ValueToBoolean(value);
        if (!boolean) {
            status = StoreFailed;  // nothing stored: not reported as done
        } else {
            // True is stored as FF FF and false as 00 00; ReadValue's nonzero test reads these
            // back unchanged.
            const std::string data(2, *boolean ? '\xFF' : '\0');
            status = platform::RegSetValueExA(handle, name.c_str(), 0, platform::REG_BINARY,
                                              Bytes(data), 2);
        }
    } else if (letter == "D") {
        const auto number = ValueToInt32(value);
        if (!number) {
            status = StoreFailed;
        } else {
            const auto n = static_cast<std::uint32_t>(*number);
            // Little-endian bytes, as ReadFixed expects: -2 becomes 0xFFFFFFFE, which is stored as
            // FE FF FF FF.
            const std::string data = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF),
                                      static_cast<char>(n >> 16 & 0xFF),
                                      static_cast<char>(n >> 24)};
            status = platform::RegSetValueExA(handle, name.c_str(), 0, platform::REG_DWORD,
                                              Bytes(data), 4);
        }
    }
    const std::int32_t closed = platform::RegCloseKey(handle);
    return status != 0 ? status : closed;
}

std::int32_t RemoveValue(const std::string& root, const std::string& key, const std::string& name) {
    const HKEY resolved = ResolveRoot(root);
    if (resolved == RootAbsent) {
        return StoreFailed;
    }
    if (resolved == RootProfileFile) {
        // The entry stays, with nothing after its "=".
        return platform::WritePrivateProfileStringA(key.c_str(), name.c_str(), "", root.c_str())
                   ? 0
                   : platform::ERROR_ACCESS_DENIED;
    }
    HKEY handle = nullptr;
    std::int32_t status =
        platform::RegOpenKeyExA(resolved, key.c_str(), 0, platform::KEY_SET_VALUE, &handle);
    if (status == 0) {
        status = platform::RegDeleteValueA(handle, name.c_str());
        platform::RegCloseKey(handle);
    }
    // A missing key or value counts as already removed. The close status is ignored.
    return status == platform::ERROR_FILE_NOT_FOUND ? 0 : status;
}
