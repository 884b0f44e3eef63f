// Win32's rule for copying a text out to a caller's buffer, kept by the folder calls of both
// backends.
#pragma once
#include <cstring>
#include <string>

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

}  // namespace platform::common
