/*
 * Tells which kind one stripped language-file line is; the first test that fits decides, so "0A1F"
 * opens a message while "0a1f" (small letters) falls through to text.
 */
#include "lang/lang_line.h"

namespace {

bool IsUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

LangLineKind ClassifyLangLine(std::string_view line) {
    if (line.size() == 4 && IsUpperHexDigit(line[0]) && IsUpperHexDigit(line[1]) &&
        IsUpperHexDigit(line[2]) && IsUpperHexDigit(line[3])) {
        return LangLineKind::Id;
    }
    if (line == "\\N" || line == "\\n") {
        return LangLineKind::LineFeed;
    }
    if (line.empty() || line.front() == ';') {
        return LangLineKind::Comment;
    }
    return LangLineKind::Text;
}
