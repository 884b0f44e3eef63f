// Changes to a hive file made in its own text: only the lines of the value or key that changes
// are touched, so comments, key and value deletions, sections of other roots and lines the
// parser does not understand stay exactly as they were. Internal to the Linux layer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/hive/hive_tree.h"

namespace platform::linux_detail {

// Each takes `text`, the whole content of a hive file that ParseHive reads as a regedit file,
// and the key as the root's name and the levels below it. False, with `text` unchanged, when
// the file cannot be edited in its own form (UTF-16 that is not well formed; a value that a
// REGEDIT4 file cannot hold).

// Takes out every line that sets the value in a section of the key.
bool RemoveValueInText(std::string& text, std::string_view rootName,
                       const std::vector<std::string>& path, std::string_view name);

// Takes out every line that sets the value, and writes it anew at the end of the key's last
// section, or in a new section at the end of the file.
bool SetValueInText(std::string& text, std::string_view rootName,
                    const std::vector<std::string>& path, const HiveValue& value);

// A section of its own for the key, at the end of the file.
bool AddKeyInText(std::string& text, std::string_view rootName,
                  const std::vector<std::string>& path);

}  // namespace platform::linux_detail
