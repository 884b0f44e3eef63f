/*
 * Reads and writes the text forms of a regedit value's data: quoted texts with backslash escapes,
 * dwords, and comma-separated hex byte lists wrapped with backslash continuations. ParseQuoted and
 * AppendQuoted undo and apply the same five escapes. ParseDword and AppendDword both hold the four
 * bytes least significant first. Each reader reports malformed input by returning false.
 */
#include "platform/linux/hive/hive_format.h"

#include <cstdio>

#include "platform/linux/hive/hive_text.h"
#include "platform/win_types.h"

namespace platform::linux_detail {

bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    out.clear();
    // Starts one past the opening quote; when no closing quote follows, pos is left unchanged and
    // out holds the text read so far.
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        // A backslash that is the last character fails this test and is kept as an ordinary
        // character below.
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            switch (e) {
                case '\\':
                case '"':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case '0':
                    out += '\0';
                    break;
                default:  // not an escape regedit knows: kept as written
                    out += '\\';
                    out += e;
                    break;
            }
            continue;
        }
        out += c;
    }
    return false;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    out += '"';
}

bool ParseDword(std::string_view digits, std::string& data) {
    DWORD number = 0;
    // With no ';' the end is npos, and substr keeps the whole text.
    const std::size_t end = digits.find(';');
    if (!hive_text::ParseHexNumber(hive_text::Trim(digits.substr(0, end)), 8, number)) {
        return false;
    }
    data.clear();
    // The number goes out low byte first, so the digits 0000012c give the bytes 2c 01 00 00.
    for (int k = 0; k < 4; ++k) {
        data += static_cast<char>((number >> (8 * k)) & 0xFF);
    }
    return true;
}

void AppendDword(std::string& out, std::string_view data) {
    DWORD n = 0;
    // Needs at least four bytes in data; it rebuilds the number from data[3] down to data[0], so
    // 2c 01 00 00 prints as dword:0000012c.
    for (int k = 3; k >= 0; --k) {
        n = (n << 8) | static_cast<unsigned char>(data[k]);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    out += buf;
}

void AppendHexList(std::string& out, std::string_view data, std::size_t column) {
    static const char kDigits[] = "0123456789abcdef";
    for (std::size_t k = 0; k < data.size(); ++k) {
        // Width counts the comma after each byte but the last.
        const std::size_t width = k + 1 < data.size() ? 3 : 2;
        // Skipped for the first byte, so the list never opens with a bare continuation; after a
        // break the indent of two spaces sets the column to 2.
        if (column + width > 77 && k > 0) {
            out += "\\\r\n  ";
            column = 2;
        }
        const auto b = static_cast<unsigned char>(data[k]);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
        if (k + 1 < data.size()) {
            out += ',';
        }
        column += width;
    }
}

}  // namespace platform::linux_detail
