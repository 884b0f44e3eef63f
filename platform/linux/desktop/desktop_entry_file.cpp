/*
 * Turns desktop-entry text into groups of raw key and value pairs, and converts values between
 * their plain and escaped forms. ParseDesktopEntryFile builds a DesktopEntryFile, and its ValuesOf
 * returns values still escaped, for callers to pass through UnescapeDesktopValue. DesktopEntryText
 * goes the other way, escaping each value with EscapeDesktopValue. The functions keep no state and
 * touch no files.
 */
#include "platform/linux/desktop/desktop_entry_file.h"

namespace platform::linux_detail {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

// Every group with that name counts, so a repeated header adds its values too. Keys must match
// exactly, so "Name" does not find "Name[de]". The result is empty when nothing matches.
std::vector<std::string> DesktopEntryFile::ValuesOf(std::string_view group,
                                                    std::string_view key) const {
    std::vector<std::string> values;
    for (const DesktopEntryGroup& g : groups) {
        if (g.name != group) {
            continue;
        }
        for (const auto& [k, v] : g.keys) {
            if (k == key) {
                values.push_back(v);
            }
        }
    }
    return values;
}

DesktopEntryFile ParseDesktopEntryFile(std::string_view bytes) {
    DesktopEntryFile file;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        // Without a final line feed, end equals the size and start passes it, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view bare = TrimBlanks(line);
        if (bare.empty() || bare.front() == '#') {
            continue;
        }
        if (bare.front() == '[') {
            // Needing two characters keeps a lone "[" from counting as closed; "[Desktop Entry]"
            // gives the name "Desktop Entry".
            const bool closed = bare.size() >= 2 && bare.back() == ']';
            file.groups.push_back(
                {std::string(closed ? bare.substr(1, bare.size() - 2) : bare), {}});
            continue;
        }
        // The search runs on the untrimmed line, so "=x" gives an empty key and "  K = v" gives
        // the key "K".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        // Key lines before any header go into an unnamed group, which ValuesOf finds only under
        // "".
        if (file.groups.empty()) {
            file.groups.push_back({});
        }
        // Blanks at the value's end stay: they may be part of it.
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        file.groups.back().keys.emplace_back(std::string(TrimBlanks(line.substr(0, eq))),
                                             std::string(value));
    }
    return file;
}

std::string UnescapeDesktopValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as written.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            // For example, \" in an Exec value stays \" here.
            default:
                out += '\\';
                out += value[i];
        }
    }
    return out;
}

std::string EscapeDesktopValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // A text made only of control characters escapes to an empty value.
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
                    out += c;
                }
        }
    }
    // Only a leading space needs \s, because the parser drops blanks before a value but keeps them
    // at its end: " a" is written "\sa".
    if (!out.empty() && out.front() == ' ') {
        out.replace(0, 1, "\\s");
    }
    return out;
}

std::string DesktopEntryText(std::string_view group,
                             const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string out = "[";
    out += group;
    out += "]\n";
    for (const auto& [key, value] : keys) {
        out += key;
        out += '=';
        out += EscapeDesktopValue(value);
        out += '\n';
    }
    return out;
}

}  // namespace platform::linux_detail
