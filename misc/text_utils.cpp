/*
 * Byte-wise text helpers for replacement, quoting, trimming, cutting a buffer down to its text,
 * and version formatting; CutAtNul builds on TrimSpaces.
 */
#include "misc/text_utils.h"

#include "app/program_values.h"

std::string ReplaceAll(const std::string& search, const std::string& replacement,
                       const std::string& text) {
    if (search.empty()) {
        return text;  // callers never pass one; an empty search would never end
    }
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    // Matches never overlap and inserted text is never searched again: replacing "aa" by "a" in
    // "aaaa" gives "aa".
    for (;;) {
        const std::size_t q = text.find(search, from);
        if (q == std::string::npos) {
            result.append(text, from, std::string::npos);
            return result;
        }
        result.append(text, from, q - from);
        result += replacement;
        from = q + search.size();
    }
}

std::string QuoteText(const std::string& text, bool guillemets) {
    return guillemets ? "\u00AB" + text + "\u00BB" : QuoteChar + text + QuoteChar;
}

std::string YesNo(bool value) {
    return value ? "YES" : "NO";
}

std::string FormatVersion(std::int32_t version) {
    const std::string digits = std::to_string(version);
    const std::size_t n = digits.size();
    // First character, the second and third, then the last two; shorter numbers give what
    // they have.
    std::string out = digits.substr(0, 1) + ".";
    out += digits.size() > 1 ? digits.substr(1, 2) : "";
    out += ".";
    out += n >= 2 ? digits.substr(n - 2) : digits;
    return out;
}

std::string TrimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    // A non-space exists here, so last is at or after first: "  ab " gives "ab".
    return text.substr(first, last - first + 1);
}

std::string CutAtNul(const std::string& text) {
    // A buffer's trailing NULs are not spaces, so trimming removes only the spaces before its
    // text: "  ab \0\0" comes back as "ab ".
    const std::string trimmed = TrimSpaces(text);
    const std::size_t nul = trimmed.find(NulChar);
    return nul == std::string::npos ? trimmed : trimmed.substr(0, nul);
}

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}
