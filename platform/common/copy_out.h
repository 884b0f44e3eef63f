// Win32's rules for copying a text or a value out to a caller's buffer, kept by the folder and
// registry calls of both backends.
#pragma once
#include <cstring>
#include <string>

#include "platform/registry.h"
#include "platform/win_types.h"

namespace platform::common {

// The text and its NUL when they fit (returns the text's length), else the size needed.
inline DWORD CopyOut(const std::string& text, char* buffer, DWORD bufferLength) {
    if (buffer == nullptr || text.size() + 1 > bufferLength) {
        return static_cast<DWORD>(text.size() + 1);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// RegQueryValueExA's rule: the type when asked for; the bytes when there is a buffer they fit
// in, else ERROR_MORE_DATA; and the size of the bytes whenever a size is asked for.
inline LONG CopyOutValue(const std::string& bytes, DWORD foundType, DWORD* type, BYTE* data,
                         DWORD* dataSize) {
    if (type != nullptr) {
        *type = foundType;
    }
    if (dataSize != nullptr) {
        const auto needed = static_cast<DWORD>(bytes.size());
        if (data != nullptr) {
            if (*dataSize < needed) {
                *dataSize = needed;
                return ERROR_MORE_DATA;
            }
            std::memcpy(data, bytes.data(), bytes.size());
        }
        *dataSize = needed;
    }
    return ERROR_SUCCESS;
}

}  // namespace platform::common
