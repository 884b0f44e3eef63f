// UTF-16LE, the form in which the registry keeps its texts and in which version 5.00 hive
// files and Unicode profile files are saved. Shared by the Linux and Windows layers.
#pragma once
#include <string>
#include <string_view>

namespace platform::common {

// Text to UTF-16LE bytes. Text that is not UTF-8 is read as Windows-1252, as the program
// reads every such text.
std::string Utf8ToUtf16Le(std::string_view bytes);

// UTF-16LE bytes to UTF-8. An odd last byte is dropped; a lone surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// Whether the bytes are well-formed UTF-16LE (even length, surrogates paired).
bool IsValidUtf16Le(std::string_view bytes);

}  // namespace platform::common
