/*
 * Parses the text lines of Wine's registry files, turning escaped text into UTF-16LE data.
 * ReadWineText decodes key lines, value names and quoted data. ReadWineKeyLine splits a decoded
 * key name at its backslash units into UTF-8 levels. ReadWineValueName and ReadWineValue split a
 * value line into its name and its typed data bytes.
 */
#include "platform/linux/wine/registry_text.h"

#include <cstdint>

#include "platform/common/utf16.h"
#include "platform/linux/hive/hive_text.h"
#include "platform/registry.h"

namespace platform::linux_detail {

using common::Utf16LeToUtf8;
using common::Utf8ToUtf16Le;

namespace {

using hive_text::HexDigit;
using hive_text::ParseHexBytes;
using hive_text::ParseHexNumber;
using hive_text::TrimLeft;
using hive_text::TrimRight;

// The UTF-16 unit of a backslash, which separates the levels of a decoded key name.
constexpr std::uint16_t kBackslash = 0x5C;

void AppendUnit(std::string& out, unsigned unit) {
    // Low byte first, as UTF-16LE keeps it: 0x00E9 becomes E9 00.
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

// Characters written as they are: ASCII unit by unit, anything else through the one
// converter the registry uses.
void AppendPlain(std::string& out, std::string_view run) {
    // A run with any byte of 0x80 or more is converted whole through Utf8ToUtf16Le. A run of pure
    // ASCII is widened byte by byte, so "ab" becomes 61 00 62 00.
    for (const char c : run) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += Utf8ToUtf16Le(run);
            return;
        }
    }
    for (const char c : run) {
        AppendUnit(out, static_cast<unsigned char>(c));
    }
}

unsigned CEscape(char e) {
    switch (e) {
        case 'a':
            return 0x07;
        case 'b':
            return 0x08;
        case 't':
            return 0x09;
        case 'n':
            return 0x0A;
        case 'v':
            return 0x0B;
        case 'f':
            return 0x0C;
        case 'r':
            return 0x0D;
        case 'e':
            return 0x1B;
        default:
            // Any other escaped character stands for itself, so an escaped backslash gives a
            // backslash and an escaped quote gives a quote.
            return static_cast<unsigned char>(e);
    }
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// "(n)" of str(n) and hex(n), when there, and the ":" behind.
bool ReadTypeAndColon(std::string_view& rest, DWORD& type) {
    // An optional "(n)" is read by ParseHexNumber, with 8 as its limit, into type, so "hex(7):"
    // gives type 7. A "(" without ")" fails, and a ":" must follow either way.
    if (!rest.empty() && rest.front() == '(') {
        const std::size_t close = rest.find(')');
        if (close == std::string_view::npos ||
            !ParseHexNumber(rest.substr(1, close - 1), 8, type)) {
            return false;
        }
        rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') {
        return false;
    }
    rest.remove_prefix(1);
    return true;
}

// A quoted text that makes up the whole of `rest`, as the registry keeps it: UTF-16LE with
// its final NUL.
bool ReadQuotedData(std::string_view rest, std::string& data) {
    // pos starts past the opening quote. Anything but blanks after the closing quote fails, so "a"
    // x is rejected.
    std::size_t pos = 1;
    if (rest.empty() || rest.front() != '"' || !ReadWineText(rest, pos, '"', data) ||
        !TrimLeft(rest.substr(pos)).empty()) {
        return false;
    }
    // Two zero bytes make the UTF-16 NUL that ends the text.
    data.append(2, '\0');
    return true;
}

}  // namespace

bool ReadWineText(std::string_view s, std::size_t& pos, char stop, std::string& utf16) {
    utf16.clear();
    // Unescaped characters are gathered into one run and converted together, so a multi-byte UTF-8
    // sequence is never split.
    std::size_t run = pos;  // where the characters written as they are begin
    std::size_t i = pos;
    while (i < s.size()) {
        const char c = s[i];
        if (c == stop) {
            AppendPlain(utf16, s.substr(run, i - run));
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        AppendPlain(utf16, s.substr(run, i - run));
        // A backslash as the last character leaves nothing to escape, and the text fails.
        if (i + 1 >= s.size()) {
            return false;
        }
        const char e = s[i + 1];
        i += 2;
        unsigned unit = 0;
        // "\x" with no hex digit after it falls through to CEscape and gives "x". At most four
        // digits are read, so "\x41" gives 0x41 and "\x00e9" gives 0xE9, and a unit never exceeds
        // 0xFFFF.
        if (e == 'x' && i < s.size() && HexDigit(s[i]) >= 0) {
            // Up to four digits: Wine writes all four when a hex digit follows.
            for (int k = 0; k < 4 && i < s.size() && HexDigit(s[i]) >= 0; ++k) {
                unit = unit * 16 + static_cast<unsigned>(HexDigit(s[i++]));
            }
        } else if (e >= '0' && e <= '7') {
            // Up to three octal digits are read: "\101" gives 65, and the largest, "\777", gives
            // 511.
            unit = static_cast<unsigned>(e - '0');
            for (int k = 1; k < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) {
                unit = unit * 8 + static_cast<unsigned>(s[i++] - '0');
            }
        } else {
            unit = CEscape(e);
        }
        AppendUnit(utf16, unit);
        run = i;
    }
    // Reaching the end without the stop character fails; utf16 then holds only part of the text.
    return false;
}

bool ReadWineKeyLine(std::string_view line, std::vector<std::string>& levels) {
    levels.clear();
    // pos starts at 1 to pass over the "[".
    std::size_t pos = 1;
    std::string name;
    if (line.empty() || line.front() != '[' || !ReadWineText(line, pos, ']', name) ||
        name.empty()) {
        return false;
    }
    std::size_t start = 0;
    // The loop steps by one UTF-16 unit. Letting i reach name.size() treats the end as a last
    // separator, so "Software\\X" in the file gives the levels {Software, X}.
    for (std::size_t i = 0; i <= name.size(); i += 2) {
        const bool end = i == name.size() ||
                         (static_cast<unsigned char>(name[i]) == kBackslash && name[i + 1] == '\0');
        if (!end) {
            continue;
        }
        // An empty level (from a leading, trailing or doubled separator) fails. So does one more
        // level once kMaxKeyDepth are already held.
        if (i == start || levels.size() == kMaxKeyDepth) {
            return false;
        }
        levels.push_back(Utf16LeToUtf8(std::string_view(name).substr(start, i - start)));
        start = i + 2;
    }
    return true;
}

bool ReadWineValueName(std::string_view line, std::string& name, std::size_t& dataStart) {
    std::size_t pos = 1;
    name.clear();
    if (line.empty()) {
        return false;
    }
    // A quoted name is decoded, then converted to UTF-8. "@" is the default value, with an empty
    // name, and pos already stands past it.
    if (line.front() == '"') {
        std::string utf16;
        if (!ReadWineText(line, pos, '"', utf16)) {
            return false;
        }
        name = Utf16LeToUtf8(utf16);
    } else if (line.front() != '@') {
        return false;
    }
    while (pos < line.size() && hive_text::IsBlank(line[pos])) {
        ++pos;
    }
    if (pos >= line.size() || line[pos] != '=') {
        return false;
    }
    // dataStart points just past the "=", and the data is trimmed by the caller.
    dataStart = pos + 1;
    return true;
}

bool ReadWineValue(std::string_view line, HiveValue& value) {
    std::size_t dataStart = 0;
    if (!ReadWineValueName(line, value.name, dataStart)) {
        return false;
    }
    std::string_view rest = TrimRight(TrimLeft(line.substr(dataStart)));
    value.data.clear();
    if (!rest.empty() && rest.front() == '"') {
        value.type = REG_SZ;
        return ReadQuotedData(rest, value.data);
    }
    // A plain "str:" keeps REG_SZ, while "str(n):" sets type n. The data must be one quoted text
    // either way.
    if (StartsWith(rest, "str")) {
        rest.remove_prefix(3);
        value.type = REG_SZ;
        return ReadTypeAndColon(rest, value.type) && ReadQuotedData(rest, value.data);
    }
    // The hex number is stored low byte first: "dword:00000010" gives 10 00 00 00.
    if (StartsWith(rest, "dword:")) {
        DWORD number = 0;
        if (!ParseHexNumber(rest.substr(6), 8, number)) {
            return false;
        }
        value.type = REG_DWORD;
        for (int k = 0; k < 4; ++k) {
            value.data += static_cast<char>((number >> (8 * k)) & 0xFF);
        }
        return true;
    }
    if (StartsWith(rest, "hex")) {
        rest.remove_prefix(3);
        value.type = 3;  // REG_BINARY
        // A plain "hex:" is given type 3, and "hex(n):" type n. ParseHexBytes reads the bytes.
        return ReadTypeAndColon(rest, value.type) && ParseHexBytes(rest, value.data);
    }
    // Any other data form fails, and the line is passed over.
    return false;
}

}  // namespace platform::linux_detail
