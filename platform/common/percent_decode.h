// The %XX escapes of a URL's path decoded to bytes, for file URLs that both backends open by
// hand. A '%' not followed by two hex digits stays as it is.
#pragma once
#include <string>

namespace platform::common {

std::string PercentDecode(const std::string& text);

}  // namespace platform::common
