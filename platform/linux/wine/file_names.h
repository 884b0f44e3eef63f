// File names compared as Wine compares them inside a prefix: without regard to case, UTF-16
// unit by unit. Internal to the Linux layer.
#pragma once
#include <string_view>

namespace platform::linux_detail {

// Whether two file names are the same once case is set aside: ASCII letters, and the
// Latin, Greek and Cyrillic letters that have a simple lower-case form. Names that are not
// UTF-8 are read as Windows-1252, as the rest of the program reads them.
bool FileNamesEqualWithoutCase(std::string_view a, std::string_view b);

}  // namespace platform::linux_detail
