// The desktop-entry file format, which mimeapps.list and mimeinfo.cache share: "[Group]"
// headers, "Key=Value" lines, "#" comments, LF or CR LF line ends, and the string escapes
// \s \n \t \r \\ in values. Internal to the Linux layer; texts only, no files.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::linux_detail {

struct DesktopEntryGroup {
    // Between the brackets. Lines before the first header form a group named ""; a header
    // without its closing bracket keeps its whole line, "[" included, so no name finds it.
    std::string name;
    // Each key line in file order, repeats included; localised keys ("Name[de]") stay apart.
    // Blanks around the key and before the value are dropped; the value is as written, still
    // escaped.
    std::vector<std::pair<std::string, std::string>> keys;
};

struct DesktopEntryFile {
    std::vector<DesktopEntryGroup> groups;

    // The values of `key` in every group named `group`, in file order, still escaped.
    std::vector<std::string> ValuesOf(std::string_view group, std::string_view key) const;
};

// Every line is taken as it comes: one that is no header, key or comment is skipped.
DesktopEntryFile ParseDesktopEntryFile(std::string_view bytes);

// A value with its string escapes undone. A backslash before any other character is no
// escape: both stay, so that an Exec value's own quoting (\" \$ \`) survives for its reader.
std::string UnescapeDesktopValue(std::string_view value);

// A text in the escaped form of a value: backslash, line feed, tab and carriage return
// escaped, a leading space as \s; control characters the format cannot hold are left out.
std::string EscapeDesktopValue(std::string_view text);

// A file of one group with these keys in order, each value escaped.
std::string DesktopEntryText(std::string_view group,
                             const std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace platform::linux_detail
