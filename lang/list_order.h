// The one order of the program's sorted lists: the loader's sorting list and the window's
// list controls compare their entries with it.
#pragma once
#include <string_view>

// Negative when a sorts before b, positive when after, 0 only when both are the same bytes.
//
// Entries are UTF-8. "Case-insensitive" means:
//  1. First, the texts are compared character by character with ASCII letters folded to
//     lower case and the accented Latin letters of U+00C0 to U+00FF folded to their plain
//     letter (É and é compare as e, Ç as c, Ñ as n), the way a sorted list box that follows
//     the user's language puts "Émile" among the E's. Any other character compares by its
//     code point, which for UTF-8 is the same as comparing its bytes; a byte that does not
//     belong to valid UTF-8 counts as the character of that byte's value.
//  2. Texts equal so far are told apart by their accents (case still folded): the plain
//     letter first.
//  3. Texts still equal are ordered by their bytes, so upper case comes before lower case.
// So the order never depends on the locale or on the order of insertion, and entries that
// start with the same four hexadecimal digits follow each other in the order of their texts.
int CompareListTexts(std::string_view a, std::string_view b);

// The order as a predicate for the standard containers and algorithms.
struct ListOrderLess {
    bool operator()(std::string_view a, std::string_view b) const {
        return CompareListTexts(a, b) < 0;
    }
};
