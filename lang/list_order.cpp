#include "lang/list_order.h"

#include <cstdint>

namespace {

// One character of UTF-8 at pos: its code point and length. A byte that does not start a
// valid sequence stands for itself, so every text has one deterministic reading.
std::uint32_t NextChar(std::string_view s, std::size_t& pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    int len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
        ++pos;
        return c;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07u;
    } else {
        ++pos;
        return c;
    }
    if (pos + static_cast<std::size_t>(len) > s.size()) {
        ++pos;
        return c;
    }
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0u) != 0x80u) {
            ++pos;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8 either.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++pos;
        return c;
    }
    pos += static_cast<std::size_t>(len);
    return cp;
}

// Case folded: ASCII and the Latin-1 capitals À to Þ (without ×) to their small letters.
std::uint32_t FoldCase(std::uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 32;
    }
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
        return cp + 32;
    }
    return cp;
}

// Case and accents folded: the small Latin-1 letters à to ÿ to their plain letter; the
// letters without one (æ, ð, þ, ß) and the signs keep their own place.
std::uint32_t FoldCaseAndAccent(std::uint32_t cp) {
    cp = FoldCase(cp);
    if (cp < 0xE0 || cp > 0xFF) {
        return cp;
    }
    // Plain letters for U+00E0 to U+00FF; '-' keeps the character itself.
    static constexpr char kBase[] = "aaaaaa-ceeeeiiii-nooooo-ouuuuy-y";
    const char base = kBase[cp - 0xE0];
    return base == '-' ? cp : static_cast<std::uint32_t>(base);
}

template <typename Fold>
int CompareFolded(std::string_view a, std::string_view b, Fold fold) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const std::uint32_t x = fold(NextChar(a, i));
        const std::uint32_t y = fold(NextChar(b, j));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

}  // namespace

int CompareListTexts(std::string_view a, std::string_view b) {
    if (int r = CompareFolded(a, b, FoldCaseAndAccent); r != 0) {
        return r;
    }
    if (int r = CompareFolded(a, b, FoldCase); r != 0) {
        return r;
    }
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
