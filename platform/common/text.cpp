/*
 * Checks bytes for well-formed UTF-8 and turns a line of text into UTF-8, reading it as
 * Windows-1252 when it is not valid UTF-8. DecodeTextLine returns valid input unchanged and
 * otherwise converts each byte on its own.
 */
#include "platform/text.h"

#include <cstdint>

#include "platform/common/utf8.h"

namespace platform {

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        std::uint32_t cp;
        // Lead bytes 80 to C1 and F5 to FF fail here; the lead byte's low bits start the code
        // point.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the bytes is not valid.
        if (i + len > n) {
            return false;
        }
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned ones map to their C1 controls.
const std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string DecodeTextLine(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes 0x80 to 0x9F go through the table; every other byte is its own code point, so 0xE9
        // becomes U+00E9, two UTF-8 bytes.
        if (c >= 0x80 && c <= 0x9F) {
            common::AppendUtf8(out, kCp1252High[c - 0x80]);
        } else {
            common::AppendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace platform
