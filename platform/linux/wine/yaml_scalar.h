// One plain value out of the small YAML files that Wine prefix managers keep (a bottle's
// bottle.yml, a game file). Not a YAML parser: key lines of a block mapping only, which is
// how those files are written. Internal to the Linux layer.
#pragma once
#include <string>
#include <string_view>

namespace platform::linux_detail {

// The value of `key` at the top level of the text when `section` is empty, else among the
// direct children of the top-level `section:`. Quotes are taken off; a missing key, a nested
// block, a list or a flow collection give an empty text.
std::string YamlScalar(std::string_view text, std::string_view section, std::string_view key);

}  // namespace platform::linux_detail
