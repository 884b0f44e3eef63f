/*
 * Converts a StoreValue between its three forms (text, Boolean and 32-bit integer), and returns
 * nothing where a text cannot be converted. Text is trimmed of spaces before it is read.
 * ValueToBoolean tries the words true and false before it tries a number. ValueToInt32 parses the
 * number and then rounds it. Both use ParseNumber, which accepts only a plain decimal.
 */
#include "registry/store_value.h"

#include <cmath>
#include <limits>

#include "misc/text_utils.h"

namespace {

// Compares without regard to case by OR-ing 0x20 into each text character, so `word` must be lower
// case. It also requires equal lengths: "TRUE" matches "true", but "trueX" and "tru" do not.
bool SameLetters(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i >= text.size() || (text[i] | 0x20) != word[i]) {
            return false;
        }
    }
    return i == text.size();
}

// A decimal number with an optional sign and fraction; nothing for any other text.
std::optional<double> ParseNumber(const std::string& raw) {
    const std::string text = TrimSpaces(raw);
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    double number = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            number += (text[i] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    // Text with no digit at all, such as "-" or ".", is rejected, and so is any text with a
    // trailing character, such as "1e5". "1." and ".5" pass because either part can supply the
    // digits.
    if (!digits || i != text.size()) {
        return std::nullopt;
    }
    return negative ? -number : number;
}

}  // namespace

std::string ValueToText(const StoreValue& value) {
    if (const auto* text = std::get_if<std::string>(&value.data)) {
        return *text;
    }
    if (const auto* boolean = std::get_if<bool>(&value.data)) {
        return *boolean ? "True" : "False";
    }
    return std::to_string(std::get<std::int32_t>(value.data));
}

std::optional<bool> ValueToBoolean(const StoreValue& value) {
    if (const auto* boolean = std::get_if<bool>(&value.data)) {
        return *boolean;
    }
    if (const auto* number = std::get_if<std::int32_t>(&value.data)) {
        return *number != 0;
    }
    // The text is trimmed first, so " True " reads as true and " 0 " reads as false.
    const std::string text = TrimSpaces(std::get<std::string>(value.data));
    if (SameLetters(text, "true")) {
        return true;
    }
    if (SameLetters(text, "false")) {
        return false;
    }
    if (const auto number = ParseNumber(text)) {
        return *number != 0;
    }
    return std::nullopt;
}

std::optional<std::int32_t> ValueToInt32(const StoreValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value.data)) {
        return *number;
    }
    if (const auto* boolean = std::get_if<bool>(&value.data)) {
        return *boolean ? -1 : 0;
    }
    const auto number = ParseNumber(std::get<std::string>(value.data));
    if (!number) {
        return std::nullopt;
    }
    const double rounded = std::nearbyint(*number);  // the default mode rounds half to even
    // With the default rounding, "2.5" becomes 2 and "3.5" becomes 4. A number past the int32
    // range, such as "3000000000", gives nothing rather than wrapping around.
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}
