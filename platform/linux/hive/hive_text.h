// The pieces of a registry text file's lines that the regedit files and Wine's registry files
// share: the blanks around parts, hexadecimal numbers and lists of hex bytes. Internal to the
// Linux layer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace platform::linux_detail::hive_text {

// The blanks around the parts of a line: spaces and tabs, and at its end the carriage return
// of a CR LF line end.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
inline std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}
inline std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}
inline std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}
// The value of a hexadecimal digit, -1 for another character.
int HexDigit(char c);
// 1 to maxDigits hexadecimal digits and nothing else.
bool ParseHexNumber(std::string_view s, std::size_t maxDigits, DWORD& out);
// "xx,xx,..." (blanks around each) with an optional trailing comma, as bytes.
bool ParseHexBytes(std::string_view list, std::string& out);

}  // namespace platform::linux_detail::hive_text
