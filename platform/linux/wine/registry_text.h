// The lines of Wine's own registry files (system.reg, user.reg, userdef.reg): the header,
// key lines and value lines with their escapes. Works on text only, so that the fuzz target
// can feed it anything. Internal to the Linux layer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/hive/hive_tree.h"

namespace platform::linux_detail {

// The first line of every file Wine saves.
inline constexpr std::string_view kWineHeader = "WINE REGISTRY Version 2";

// Escaped text from s[pos] up to the first `stop` that no backslash escapes; pos ends behind
// that `stop`. The text comes out as UTF-16LE: "\x" with up to four hex digits and octal
// escapes give one UTF-16 unit each, C escapes (\n \t ...) their control character, a
// backslash before any other character that character. Characters written as they are count
// as UTF-8 (Windows-1252 where that fails). False when no `stop` ends it.
bool ReadWineText(std::string_view s, std::size_t& pos, char stop, std::string& utf16);

// The levels (UTF-8) of a key line "[Software\\X\\Y] 1797177822", blanks before it already
// taken off; its time stamp is not read. False for a line without its "]", an empty level,
// or a key deeper than kMaxKeyDepth.
bool ReadWineKeyLine(std::string_view line, std::vector<std::string>& levels);

// The name (UTF-8, empty for "@") of a value line, and where its "=" ends. False when the
// line is not a value.
bool ReadWineValueName(std::string_view line, std::string& name, std::size_t& dataStart);

// The value of a whole value line (hex continuations already joined on): "text", str(n):,
// dword:, hex: and hex(n):. Texts come with their final NUL, as the registry keeps them.
// False when the data cannot be read: the line is then passed over.
bool ReadWineValue(std::string_view line, HiveValue& value);

}  // namespace platform::linux_detail
