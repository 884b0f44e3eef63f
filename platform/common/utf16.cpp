/*
 * Converts between UTF-8 and UTF-16LE byte strings and checks UTF-16LE for well-formedness.
 * Utf8ToUtf16Le first passes the text through DecodeTextLine, so text that is not UTF-8 is read as
 * Windows-1252, then writes each code point as one unit or a surrogate pair, low byte first
 * through AppendUnit. The reverse direction and the check read units with UnitAt and pair
 * surrogates the same way.
 */
#include "platform/common/utf16.h"

#include <cstdint>

#include "platform/common/utf8.h"
#include "platform/text.h"

namespace platform::common {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUnit(std::string& out, std::uint16_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// One code point of text known to be UTF-8, at i (advanced); never reads past the end.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    // The lead byte's high one-bits give the count of continuation bytes, and 0x3F >> extra keeps
    // its payload bits: for E2 82 AC, extra is 2, the mask 0x0F leaves 2, and the code point is
    // (2<<12)|(2<<6)|0x2C = 0x20AC.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 0; k < extra && i < s.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

std::uint16_t UnitAt(std::string_view bytes, std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
}

}  // namespace

std::string Utf8ToUtf16Le(std::string_view bytes) {
    const std::string utf8 = DecodeTextLine(bytes);
    std::string out;
    out.reserve(utf8.size() * 2);
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            // U+1F600 gives v = 0xF600, and so the units D83D and DE00.
            const char32_t v = cp - 0x10000;
            AppendUnit(out, static_cast<std::uint16_t>(0xD800 | (v >> 10)));
            AppendUnit(out, static_cast<std::uint16_t>(0xDC00 | (v & 0x3FF)));
        } else {
            AppendUnit(out, static_cast<std::uint16_t>(cp));
        }
    }
    return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size() & ~std::size_t{1};
    for (std::size_t i = 0; i < n; i += 2) {
        const std::uint16_t u = UnitAt(bytes, i);
        // A high surrogate pairs only when a whole unit follows it (i + 3 < n); a high surrogate
        // without a low one, or a lone low one, becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const std::uint16_t low = UnitAt(bytes, i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t{u});
    }
    return out;
}

bool IsValidUtf16Le(std::string_view bytes) {
    if (bytes.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint16_t u = UnitAt(bytes, i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= bytes.size()) {
                return false;
            }
            const std::uint16_t low = UnitAt(bytes, i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace platform::common
