// A private-profile (INI) file as lines: the parser and the edits work on bytes only, so that
// they can be fed anything (the fuzz targets call them directly), and every line that an
// edit does not touch is written back byte for byte. Shared by the Linux and Windows layers.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::common {

struct ProfileLine {
    enum class Kind { Other, Section, Entry };
    Kind kind = Kind::Other;
    std::string raw;    // the line's bytes in the file, its line end included
    std::string name;   // section or entry name, trimmed, in UTF-8
    std::string value;  // entry value, trimmed, in UTF-8
};

struct ProfileDocument {
    std::string byteOrderMark;  // kept as found
    bool utf16 = false;         // UTF-16LE (with its byte-order mark), else UTF-8 / ANSI
    std::vector<ProfileLine> lines;
};

ProfileDocument ParseProfile(std::string_view bytes);
std::string WriteProfile(const ProfileDocument& doc);

// The entry's value with enclosing quotes removed; nothing when the section or entry is
// missing. Names are compared without regard to ASCII case; the first match wins.
std::optional<std::string> ProfileValue(const ProfileDocument& doc, std::string_view section,
                                        std::string_view entry);
std::vector<std::string> ProfileSectionNames(const ProfileDocument& doc);
std::vector<std::string> ProfileEntryNames(const ProfileDocument& doc, std::string_view section);

// Edits; each returns whether the document changed.
bool SetProfileValue(ProfileDocument& doc, std::string_view section, std::string_view entry,
                     std::string_view value);
bool RemoveProfileEntry(ProfileDocument& doc, std::string_view section, std::string_view entry);
bool RemoveProfileSection(ProfileDocument& doc, std::string_view section);

}  // namespace platform::common
