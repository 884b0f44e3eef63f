// Names compared without case: ASCII letters match either case, every other byte only
// itself. The registry's and the profile files' rule for key, value, section and entry
// names. Shared by the Linux and Windows layers.
#pragma once
#include <string>
#include <string_view>

namespace platform::common {

bool NamesEqual(std::string_view a, std::string_view b);
// Whether the text begins with the prefix, by the same rule (a URL's scheme, for one).
bool StartsWithName(std::string_view text, std::string_view prefix);
char AsciiLower(char c);
// The name with its ASCII letters in lower case: a key for maps of names.
std::string FoldName(std::string_view name);

}  // namespace platform::common
