// UTF-8 at the platform boundary, UTF-16 for the W functions inside the Win32 backend. The A
// functions would lose every character outside the system code page.
#pragma once
#include <string>
#include <string_view>

namespace platform::win32 {

// Invalid UTF-8 becomes U+FFFD, never a truncated or empty string.
std::wstring Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace platform::win32
