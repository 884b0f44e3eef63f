// Texts crossing into the program from its text files: the program keeps UTF-8 in memory;
// a line that is not valid UTF-8 comes from a file written in Windows-1252 and is decoded so.
#pragma once
#include <string>
#include <string_view>

namespace platform {

bool IsValidUtf8(std::string_view bytes);

// The line as UTF-8: unchanged when it is valid UTF-8, else decoded from Windows-1252.
std::string DecodeTextLine(std::string_view bytes);

}  // namespace platform
