/*
 * Compares and folds names by ASCII case only; any other byte, UTF-8 included, must match exactly.
 */
#include "platform/common/names_without_case.h"

namespace platform::common {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWithName(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && NamesEqual(text.substr(0, prefix.size()), prefix);
}

std::string FoldName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        c = AsciiLower(c);
    }
    return out;
}

}  // namespace platform::common
