// How one line of a language file counts, once its spaces at both ends are removed.
#pragma once
#include <string_view>

enum class LangLineKind {
    Id,        // exactly four characters 0-9 or A-F: opens a message
    LineFeed,  // "\N" or "\n": one line feed into the text
    Comment,   // empty, or starting with ";"
    Text,      // anything else
};

LangLineKind ClassifyLangLine(std::string_view strippedLine);
