// Every displayed text by message number, with up to four placeholders.
#pragma once
#include <cstdint>
#include <string>

// The text of message id with %1..%4 and the choice groups filled in and accelerator
// ampersands resolved; "XXXX?" (the number in hexadecimal) when the language lacks it.
// Padded puts one space before and after.
std::string LangText(std::int16_t id, const std::string& text1 = "", const std::string& text2 = "",
                     const std::string& text3 = "", const std::string& text4 = "",
                     bool padded = false);
