// The text forms of a regedit file, read and written by the same rules: its two headers, and
// the forms a value's data takes: a quoted text with its escapes, a dword, and lines of hex
// bytes. Internal to the Linux layer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::linux_detail {

// The first line of a file of the ANSI form and of the Unicode (UTF-16 hex texts) form.
inline constexpr std::string_view kHeader4 = "REGEDIT4";
inline constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

// A quoted text starting at s[pos] == '"', its escapes undone; pos ends behind the closing
// quote. False when the quote is not closed.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out);
// The text quoted, with the escapes ParseQuoted undoes.
void AppendQuoted(std::string& out, std::string_view text);

// The hex digits behind "dword:" (blanks around them, a comment after) as the value's four
// bytes, least significant first.
bool ParseDword(std::string_view digits, std::string& data);
// "dword:" and the four bytes' eight digits.
void AppendDword(std::string& out, std::string_view data);

// The bytes as "xx,xx,...", each line of at most 77 characters continued with a backslash
// on the next; `column` is where on its line the list starts.
void AppendHexList(std::string& out, std::string_view data, std::size_t column);

}  // namespace platform::linux_detail
