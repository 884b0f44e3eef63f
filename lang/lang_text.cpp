#include "lang/lang_text.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "app/program_values.h"
#include "lang/messages.h"
#include "misc/text_utils.h"

std::int32_t FindMessage(std::int16_t id) {
    std::int64_t low = 1;
    std::int64_t high = MessageCount;
    while (low <= high) {
        // The middle rounded to the nearest whole number, a half to the even neighbour.
        const std::int64_t sum = low + high;
        std::int64_t probe = sum / 2;
        if (sum % 2 != 0 && probe % 2 != 0) {
            ++probe;
        }
        const std::int16_t probed = Messages[static_cast<std::size_t>(probe)].Id;
        if (id < probed) {
            high = probe - 1;
        } else if (id > probed) {
            low = probe + 1;
        } else {
            return static_cast<std::int32_t>(probe);
        }
    }
    return 0;
}

namespace {

// Whether the text, read as a number, is 1 or less. The reading skips blanks, tabs and line
// feeds anywhere, takes an optional sign, digits, a decimal point and an exponent, and stops
// at the first other character; a text without a number reads as 0. The comparison is made
// on the digits themselves, so no text can overflow or round across 1.
bool ReadsAsAtMostOne(std::string_view text) {
    std::string chars;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') {
            chars += c;
        }
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < chars.size() && (chars[i] == '+' || chars[i] == '-')) {
        negative = chars[i] == '-';
        ++i;
    }
    auto isDigit = [&](std::size_t k) {
        return k < chars.size() && chars[k] >= '0' && chars[k] <= '9';
    };
    std::string digits;        // all mantissa digits, without leading zeros
    std::int64_t pointAt = 0;  // how many of them stand before the decimal point
    for (; isDigit(i); ++i) {
        if (!digits.empty() || chars[i] != '0') {
            digits += chars[i];
            ++pointAt;
        }
    }
    if (i < chars.size() && chars[i] == '.') {
        for (++i; isDigit(i); ++i) {
            if (!digits.empty() || chars[i] != '0') {
                digits += chars[i];
            } else {
                --pointAt;  // 0.05: the first significant digit stands behind the point
            }
        }
    }
    if (digits.empty()) {
        return true;  // zero, or no number at all
    }
    if (negative) {
        return true;
    }
    std::int64_t exponent = 0;
    if (i < chars.size() &&
        (chars[i] == 'E' || chars[i] == 'e' || chars[i] == 'D' || chars[i] == 'd')) {
        std::size_t k = i + 1;
        bool expNegative = false;
        if (k < chars.size() && (chars[k] == '+' || chars[k] == '-')) {
            expNegative = chars[k] == '-';
            ++k;
        }
        for (; isDigit(k); ++k) {
            if (exponent < 1'000'000'000) {
                exponent = exponent * 10 + (chars[k] - '0');
            }
        }
        if (expNegative) {
            exponent = -exponent;
        }
    }
    // The value is 0.digits times ten to the power of magnitude.
    const std::int64_t magnitude = pointAt + exponent;
    if (magnitude < 1) {
        return true;
    }
    if (magnitude > 1) {
        return false;
    }
    return digits.find_first_not_of('0', 1) == std::string::npos && digits[0] == '1';
}

// The choice groups "@N(first,second)" of placeholder N resolved by its value, in one pass
// from left to right: each group, from its opening to the first ")" after it, becomes the
// form its value chooses. A group counts only while a "," and after it a ")" follow its
// opening somewhere in the text. Identical groups all become the same form, as if each were
// replaced everywhere at once; what a replacement produced is not looked at again, so a
// file of many groups costs its length and not its length times its groups.
std::string ResolveChoices(const std::string& text, char digit, const std::string& value) {
    const std::string opening = std::string("@") + digit + "(";
    std::size_t open = text.find(opening);
    if (open == std::string::npos) {
        return text;
    }
    const std::size_t lastClose = text.rfind(')');
    const bool first = ReadsAsAtMostOne(value);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    std::size_t comma = 0;  // the first "," inside the current group or after it
    while (open != std::string::npos) {
        const std::size_t inside = open + opening.size();
        if (comma < inside) {
            comma = text.find(',', inside);
        }
        if (comma == std::string::npos || lastClose == std::string::npos || lastClose < comma) {
            break;
        }
        const std::size_t close = text.find(')', inside);
        const std::string_view inner(text.data() + inside, close - inside);
        const std::size_t split = inner.find(',');
        out.append(text, from, open - from);
        if (split == std::string_view::npos) {
            // A ")" before any ",": no choice to make; the group shows what it holds.
            out += inner;
        } else {
            out += first ? inner.substr(0, split) : inner.substr(split + 1);
        }
        from = close + 1;
        open = text.find(opening, from);
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string MarkerText(std::int16_t id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto value = static_cast<std::uint16_t>(id);
    std::string marker(4, '0');
    for (int k = 0; k < 4; ++k) {
        marker[static_cast<std::size_t>(k)] = kHex[(value >> (12 - 4 * k)) & 0xF];
    }
    return marker + "?";
}

}  // namespace

std::string LangText(std::int16_t id, const std::string& text1, const std::string& text2,
                     const std::string& text3, const std::string& text4, bool padded) {
    const std::int32_t index = FindMessage(id);
    std::string text;
    if (index > 0) {
        text = Messages[static_cast<std::size_t>(index)].Text;
        const std::string* given[4] = {&text1, &text2, &text3, &text4};
        for (int n = 0; n < 4; ++n) {
            const std::string value = TrimSpaces(*given[n]);
            if (value.empty()) {
                continue;  // not given: its placeholders stay visible
            }
            const char digit = static_cast<char>('1' + n);
            text = ReplaceAll(std::string("%") + digit, value, text);
            text = ResolveChoices(text, digit, value);
        }
    } else {
        text = MarkerText(id);
    }
    text = ReplaceAll("&&", NulChar, text);
    text = ReplaceAll("&", "", text);
    text = ReplaceAll(NulChar, "&", text);
    if (padded) {
        text = " " + text + " ";
    }
    return text;
}
