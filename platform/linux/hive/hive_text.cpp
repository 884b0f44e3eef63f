/*
 * Reads hexadecimal digits one character at a time, as single numbers up to a digit limit or as
 * comma-separated lists of bytes, and rejects any other character.
 */
#include "platform/linux/hive/hive_text.h"

namespace platform::linux_detail::hive_text {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Builds the value most significant digit first, e.g. "1F" gives (1 << 4) | 15 = 31; the digit
// limit keeps the result within a DWORD, with 8 digits filling all 32 bits.
bool ParseHexNumber(std::string_view s, std::size_t maxDigits, DWORD& out) {
    if (s.empty() || s.size() > maxDigits) {
        return false;
    }
    out = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) {
            return false;
        }
        out = (out << 4) | static_cast<DWORD>(d);
    }
    return true;
}

// An empty or all-blank list gives zero bytes; "01, ff," gives 0x01 then 0xFF, while "01,,ff"
// fails at its empty middle place.
bool ParseHexBytes(std::string_view list, std::string& out) {
    out.clear();
    list = Trim(list);
    if (list.empty()) {
        return true;
    }
    std::size_t start = 0;
    // `<=` lets one more pass run at `start == size` after a trailing comma, where the empty token
    // ends the list.
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
        const std::string_view token = Trim(list.substr(start, end - start));
        if (token.empty()) {
            // Only a trailing comma may leave an empty place.
            if (comma != std::string_view::npos || end != list.size()) {
                return false;
            }
            break;
        }
        DWORD byte = 0;
        if (!ParseHexNumber(token, 2, byte)) {
            return false;
        }
        out += static_cast<char>(byte);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

}  // namespace platform::linux_detail::hive_text
