/*
 * Parses a private-profile file into lines and edits it in place, so that WriteProfile, joining
 * the kept byte-order mark and every line's raw bytes, gives back the file unchanged but for the
 * edited lines. ParseProfile splits the bytes at line feeds (two-byte ones in UTF-16LE), keeps
 * each line's raw bytes and decodes a copy to UTF-8 that Classify reads as section, entry or
 * other. The lookups find a section by its first header and an entry among the lines up to the
 * next header, comparing names with NamesEqual. Edits replace, insert or erase whole lines;
 * NewLine builds new ones in the document's encoding with CRLF endings, after EnsureLineEnd has
 * ended the line they follow.
 */
#include "platform/common/profile_parse.h"

#include "platform/common/names_without_case.h"
#include "platform/common/utf16.h"
#include "platform/text.h"

namespace platform::common {

namespace {

using Kind = ProfileLine::Kind;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Empty and ';' lines are comments, as is a '[' line with no ']'; text after the ']' is ignored;
// an entry splits at its first '=', so "a = b=c" gives name "a", value "b=c".
void Classify(ProfileLine& line, std::string_view text) {
    const std::string_view t = Trim(text);
    line.kind = Kind::Other;
    if (t.empty() || t.front() == ';') {
        return;
    }
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = std::string(Trim(t.substr(1, close - 1)));
        }
        return;
    }
    const std::size_t eq = t.find('=');
    if (eq != std::string_view::npos) {
        line.kind = Kind::Entry;
        line.name = std::string(Trim(t.substr(0, eq)));
        line.value = std::string(Trim(t.substr(eq + 1)));
    }
}

// In UTF-16LE a line end is the unit 0x000A, stored as '\n' then NUL.
bool EndsWithLineEnd(const ProfileDocument& doc, const std::string& raw) {
    if (doc.utf16) {
        return raw.size() >= 2 && raw[raw.size() - 2] == '\n' && raw.back() == '\0';
    }
    return !raw.empty() && raw.back() == '\n';
}

std::string Encode(const ProfileDocument& doc, std::string_view text) {
    return doc.utf16 ? Utf8ToUtf16Le(text) : std::string(text);
}

ProfileLine NewLine(const ProfileDocument& doc, std::string text) {
    ProfileLine line;
    Classify(line, text);
    // CRLF is added before encoding, so a UTF-16 line gains four bytes.
    line.raw = Encode(doc, text + "\r\n");
    return line;
}

void EnsureLineEnd(ProfileDocument& doc, std::size_t index) {
    if (index < doc.lines.size() && !EndsWithLineEnd(doc, doc.lines[index].raw)) {
        // A UTF-16 file cut in the middle of a character: complete it, or every line added
        // after it would be read one byte out of step and be lost.
        if (doc.utf16 && doc.lines[index].raw.size() % 2 != 0) {
            doc.lines[index].raw += '\0';
        }
        doc.lines[index].raw += Encode(doc, "\r\n");
    }
}

// Index of the first section of that name, or the number of lines.
std::size_t FindSection(const ProfileDocument& doc, std::string_view section) {
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == Kind::Section && NamesEqual(doc.lines[i].name, section)) {
            return i;
        }
    }
    return doc.lines.size();
}

// One past the section's last line (the next section's header, or the end).
std::size_t SectionEnd(const ProfileDocument& doc, std::size_t header) {
    std::size_t i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Kind::Section) {
        ++i;
    }
    return i;
}

std::size_t FindEntry(const ProfileDocument& doc, std::size_t header, std::string_view entry) {
    const std::size_t end = SectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (doc.lines[i].kind == Kind::Entry && NamesEqual(doc.lines[i].name, entry)) {
            return i;
        }
    }
    return doc.lines.size();
}

}  // namespace

ProfileDocument ParseProfile(std::string_view bytes) {
    ProfileDocument doc;
    // Only the UTF-16LE mark FF FE sets utf16; the UTF-8 mark EF BB BF is only kept. Either is
    // stripped before splitting and written back by WriteProfile.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        doc.utf16 = true;
        doc.byteOrderMark = std::string(bytes.substr(0, 2));
        bytes.remove_prefix(2);
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.byteOrderMark = std::string(bytes.substr(0, 3));
        bytes.remove_prefix(3);
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        if (doc.utf16) {
            // Steps by two-byte units so that a 0x0A which is the high byte of another unit is not
            // taken for a line end; an odd last byte falls into the final line, which ends at the
            // data's end.
            while (end + 1 < bytes.size() && !(bytes[end] == '\n' && bytes[end + 1] == '\0')) {
                end += 2;
            }
            end = end + 1 < bytes.size() ? end + 2 : bytes.size();
        } else {
            end = bytes.find('\n', start);
            end = end == std::string_view::npos ? bytes.size() : end + 1;
        }
        ProfileLine line;
        line.raw = std::string(bytes.substr(start, end - start));
        // An 8-bit line that is not valid UTF-8 is decoded as Windows-1252 by DecodeTextLine; raw
        // keeps its bytes either way.
        std::string text = doc.utf16 ? Utf16LeToUtf8(line.raw) : DecodeTextLine(line.raw);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        Classify(line, text);
        doc.lines.push_back(std::move(line));
        start = end;
    }
    return doc;
}

std::string WriteProfile(const ProfileDocument& doc) {
    std::string out = doc.byteOrderMark;
    for (const ProfileLine& line : doc.lines) {
        out += line.raw;
    }
    return out;
}

std::optional<std::string> ProfileValue(const ProfileDocument& doc, std::string_view section,
                                        std::string_view entry) {
    const std::size_t header = FindSection(doc, section);
    if (header == doc.lines.size()) {
        return std::nullopt;
    }
    const std::size_t at = FindEntry(doc, header, entry);
    if (at == doc.lines.size()) {
        return std::nullopt;
    }
    const std::string& v = doc.lines[at].value;
    // Only a matching pair of quotes is removed: 'x' gives x, while 'x" and a lone quote stay as
    // they are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

std::vector<std::string> ProfileSectionNames(const ProfileDocument& doc) {
    std::vector<std::string> names;
    for (const ProfileLine& line : doc.lines) {
        if (line.kind == Kind::Section) {
            names.push_back(line.name);
        }
    }
    return names;
}

std::vector<std::string> ProfileEntryNames(const ProfileDocument& doc, std::string_view section) {
    std::vector<std::string> names;
    const std::size_t header = FindSection(doc, section);
    if (header == doc.lines.size()) {
        return names;
    }
    const std::size_t end = SectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (doc.lines[i].kind == Kind::Entry) {
            names.push_back(doc.lines[i].name);
        }
    }
    return names;
}

bool SetProfileValue(ProfileDocument& doc, std::string_view section, std::string_view entry,
                     std::string_view value) {
    const std::string text = std::string(Trim(entry)) + "=" + std::string(value);
    const std::size_t header = FindSection(doc, section);
    if (header == doc.lines.size()) {
        // The last line is ended first, or the new header would be joined to it.
        if (!doc.lines.empty()) {
            EnsureLineEnd(doc, doc.lines.size() - 1);
        }
        std::string title = "[";
        title += Trim(section);
        title += ']';
        doc.lines.push_back(NewLine(doc, std::move(title)));
        doc.lines.push_back(NewLine(doc, text));
        return true;
    }
    const std::size_t at = FindEntry(doc, header, entry);
    if (at != doc.lines.size()) {
        // The entry keeps the spelling of its name.
        ProfileLine line = NewLine(doc, doc.lines[at].name + "=" + std::string(value));
        // Comparing the rebuilt raw bytes with the old ones makes a value already set report no
        // change, so the caller need not rewrite the file; any difference in spacing or line end
        // still counts as a change.
        if (line.raw == doc.lines[at].raw) {
            return false;
        }
        doc.lines[at] = std::move(line);
        return true;
    }
    // A new entry goes behind the section's last entry, before any blank lines that close it.
    std::size_t after = header;
    const std::size_t end = SectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (doc.lines[i].kind == Kind::Entry) {
            after = i;
        }
    }
    // after is the header itself when the section has no entries, so the entry goes right below
    // the header; the line before it is ended first.
    EnsureLineEnd(doc, after);
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(after + 1),
                     NewLine(doc, text));
    return true;
}

bool RemoveProfileEntry(ProfileDocument& doc, std::string_view section, std::string_view entry) {
    const std::size_t header = FindSection(doc, section);
    if (header == doc.lines.size()) {
        return false;
    }
    const std::size_t at = FindEntry(doc, header, entry);
    if (at == doc.lines.size()) {
        return false;
    }
    // Only the first matching entry goes; a duplicate later in the section stays and is found by
    // the next lookup.
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool RemoveProfileSection(ProfileDocument& doc, std::string_view section) {
    const std::size_t header = FindSection(doc, section);
    if (header == doc.lines.size()) {
        return false;
    }
    const std::size_t end = SectionEnd(doc, header);
    // Removes the header and every line up to the next header, comments and blank lines included;
    // a second section of the same name stays.
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(header),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

}  // namespace platform::common
