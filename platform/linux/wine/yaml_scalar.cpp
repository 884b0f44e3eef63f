/*
 * Finds one scalar in a YAML text written as a block mapping by scanning it line by line.
 * Top-level lines, with no indent, open or close the wanted section. Inside it, only lines at the
 * first child indentation are compared with the key. ValueOf then takes off quoting, or cuts a
 * trailing comment off a plain value.
 */
#include "platform/linux/wine/yaml_scalar.h"

#include <cstddef>

namespace platform::linux_detail {

namespace {

std::string_view TrimSpaces(std::string_view s) {
    // Carriage returns count as blanks, so files with CRLF line ends read the same.
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The scalar after "key:", with YAML's quoting undone.
std::string ValueOf(std::string_view raw) {
    const std::string_view v = TrimSpaces(raw);
    if (v.empty()) {
        return {};
    }
    std::string out;
    // In single quotes, a doubled quote is one literal quote ('it''s' gives it's), and anything
    // after the closing quote is ignored.
    if (v[0] == '\'') {
        for (std::size_t i = 1; i < v.size(); ++i) {
            if (v[i] != '\'') {
                out += v[i];
            } else if (i + 1 < v.size() && v[i + 1] == '\'') {
                out += v[++i];
            } else {
                return out;
            }
        }
        return {};  // no closing quote
    }
    if (v[0] == '"') {
        for (std::size_t i = 1; i < v.size(); ++i) {
            if (v[i] == '"') {
                return out;
            }
            // In double quotes, a backslash just keeps the next character, so "a\"b" gives a"b. No
            // escape sequence is decoded: "\n" gives n.
            out += v[i] == '\\' && i + 1 < v.size() ? v[++i] : v[i];
        }
        return {};
    }
    // Block scalars, flow collections, anchors, aliases and tags give an empty text, not their raw
    // start.
    if (std::string_view("|>[{&*!").find(v[0]) != std::string_view::npos) {
        return {};
    }
    // Only " #" starts a comment, so "a#b" stays whole. Without one, find gives npos and the whole
    // value is kept.
    const std::size_t comment = v.find(" #");
    return std::string(TrimSpaces(v.substr(0, comment)));
}

}  // namespace

std::string YamlScalar(std::string_view text, std::string_view section, std::string_view key) {
    bool inSection = false;
    std::size_t childIndent = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::string_view content = TrimSpaces(line);
        if (content.empty() || content[0] == '#') {
            continue;
        }
        const std::size_t indent = line.find_first_not_of(' ');
        const std::size_t colon = content.find(':');
        const bool keyLine = colon != std::string_view::npos &&
                             (colon + 1 == content.size() || content[colon + 1] == ' ' ||
                              content[colon + 1] == '\t');
        const std::string_view name = keyLine ? content.substr(0, colon) : std::string_view();
        if (indent == 0) {
            // Every top-level line resets the section, so a top-level line that is not the
            // section's key ends it.
            inSection = keyLine && !section.empty() && name == section;
            childIndent = 0;
            if (section.empty() && keyLine && name == key) {
                return ValueOf(content.substr(colon + 1));
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        // The first indented line inside the section fixes the child indent. With children at 2
        // spaces, lines nested at 4 are never compared.
        if (childIndent == 0) {
            childIndent = indent;
        }
        if (indent == childIndent && keyLine && name == key) {
            return ValueOf(content.substr(colon + 1));
        }
    }
    // A key not found, or found only at the wrong depth, gives an empty text.
    return {};
}

}  // namespace platform::linux_detail
