#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lang/list_order.h"
#include "lang/sorted_text_list.h"

TEST(ListOrder, OrdersPairs) {
    // Each pair: the first sorts before the second.
    const std::pair<std::string, std::string> pairs[] = {
        {"0001zzz", "0002a"},
        {"0009", "000A"},
        {"000a", "000B"},  // case folded
        {"7FFFz", "8000"},
        {"0001abc", "0001ABD"},        // case folded
        {"0001ABC", "0001abc"},        // equal without case: by bytes
        {"0001", "0001a"},             // a prefix first
        {"\u00C9mile", "Eric"},        // accented letter among the plain ones
        {"Emile", "\u00C9mile"},       // then the plain letter before the accented
        {"\u00C9mile", "\u00E9mile"},  // upper case first by bytes
        {"\u00C4rger", "Zebra"},
        {" Espa\u00F1ol", " Fran\u00E7ais"},
        {"\u00DF", "\u00E6"},  // letters without a plain one keep their code point
        {"z", "\u0101"},       // beyond Latin-1: by code point
        {"y", "\xFF"},         // a stray byte counts as the character U+00FF
        {"\xFF", "z"},
    };
    for (const auto& [a, b] : pairs) {
        EXPECT_LT(CompareListTexts(a, b), 0) << a << " < " << b;
        EXPECT_GT(CompareListTexts(b, a), 0) << b << " > " << a;
    }
}

TEST(ListOrder, EqualOnlyForTheSameBytes) {
    for (const std::string s : {"", "abc", "\u00C9", "\xFF\xFE", "0001text"}) {
        EXPECT_EQ(CompareListTexts(s, s), 0);
    }
    EXPECT_NE(CompareListTexts("abc", "ABC"), 0);
    EXPECT_NE(CompareListTexts("\u00E9", "e"), 0);
    // A stray byte and the valid character it stands for are still different entries.
    EXPECT_NE(CompareListTexts("\xE9", "\u00E9"), 0);
}

TEST(ListOrder, IsATotalOrderOverMixedTexts) {
    std::vector<std::string> texts = {"b",      "B",  "a",    "\u00E1",    "\u00C1", "A",
                                      "ab",     "Ab", "\xC3", "\xC3\xA1x", "",       "0",
                                      "\u00FF", "y",  "Y",    "\xFF",      "z",      "\u4E2D"};
    for (const auto& x : texts) {
        for (const auto& y : texts) {
            EXPECT_EQ(CompareListTexts(x, y), -CompareListTexts(y, x)) << x << " / " << y;
            for (const auto& z : texts) {
                if (CompareListTexts(x, y) < 0 && CompareListTexts(y, z) < 0) {
                    EXPECT_LT(CompareListTexts(x, z), 0) << x << " " << y << " " << z;
                }
            }
        }
    }
}

TEST(SortedTextList, KeepsEntriesInOrderAndTheSelectionOnItsEntry) {
    SortedTextList list;
    for (const char* s : {"delta", "Bravo", "alpha", "charlie"}) {
        list.Add(s);
    }
    list.Select(1);
    EXPECT_EQ(list.Item(list.SelectedIndex()), "Bravo");
    list.Add("Alpha");
    ASSERT_EQ(list.Count(), 5);
    const std::vector<std::string> expected = {"Alpha", "alpha", "Bravo", "charlie", "delta"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.Item(i), expected[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(list.Item(list.SelectedIndex()), "Bravo");
    EXPECT_EQ(list.Item(5), "");
    EXPECT_EQ(list.Item(-1), "");
    list.Select(7);
    EXPECT_EQ(list.SelectedIndex(), -1);
    list.Select(0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), -1);
}
