#include "misc/text_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "app/program_values.h"

TEST(ReplaceAll, ResumesBehindTheInsertedText) {
    EXPECT_EQ(ReplaceAll("&", "&&", "a&b&c"), "a&&b&&c");
    EXPECT_EQ(ReplaceAll("aa", "a", "aaaa"), "aa");
}

TEST(ReplaceAll, Cases) {
    struct Case {
        std::string search, replacement, text, expected;
    };
    const Case cases[] = {
        {"x", "y", "", ""},
        {"x", "y", "abc", "abc"},
        {"\"", "", "\"C:\\a b\\\"", "C:\\a b\\"},
        {"ab", "ba", "abab", "baba"},  // the replacement is not searched again
        {"a", "aa", "aaa", "aaaaaa"},  // growing replacement still ends
        {"aba", "X", "ababa", "Xba"},  // non-overlapping, left to right
        {"A", "b", "aAa", "aba"},      // case counts
        {"\xC3\xA9", "e", "caf\xC3\xA9!", "cafe!"},
        {std::string(1, '\0'), "|", std::string("a\0b", 3), "a|b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceAll(c.search, c.replacement, c.text), c.expected) << c.text;
    }
}

TEST(QuoteTextAndYesNo, Forms) {
    EXPECT_EQ(QuoteText("English", false), "\"English\"");
    EXPECT_EQ(QuoteText("", false), "\"\"");
    EXPECT_EQ(QuoteText("English", true),
              "\xC2\xAB"
              "English"
              "\xC2\xBB");
    EXPECT_EQ(YesNo(true), "YES");
    EXPECT_EQ(YesNo(false), "NO");
}

TEST(FormatVersion, TakesFirstThenTwoThenLastTwoCharacters) {
    const std::pair<std::int32_t, std::string> cases[] = {
        {10200, "1.02.00"},  {10203, "1.02.03"},  {99999, "9.99.99"},
        {123456, "1.23.56"},  // the fourth digit of six does not appear
        {1234, "1.23.34"},   {42, "4.2.42"},      {5, "5..5"},
        {0, "0..0"},         {-10200, "-.10.00"},
    };
    for (const auto& [version, text] : cases) {
        EXPECT_EQ(FormatVersion(version), text) << version;
    }
}

TEST(CutAtNul, TrimsThenCutsBeforeTheFirstNul) {
    const std::string nul = NulChar;
    EXPECT_EQ(CutAtNul(std::string(260, '\0')), "");
    EXPECT_EQ(CutAtNul("C:\\TEMP" + nul + "garbage"), "C:\\TEMP");
    EXPECT_EQ(CutAtNul("  padded  "), "padded");
    // Spaces are trimmed from the whole text first, so a space before the NUL stays.
    EXPECT_EQ(CutAtNul(" abc " + nul + nul), "abc ");
    EXPECT_EQ(CutAtNul(nul + "abc"), "");
    EXPECT_EQ(CutAtNul(""), "");
}

TEST(TrimSpaces, OnlySpaces) {
    EXPECT_EQ(TrimSpaces("   "), "");
    EXPECT_EQ(TrimSpaces(" a b "), "a b");
    EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");
}

TEST(UpperCase, OnlyAsciiLettersChange) {
    EXPECT_EQ(UpperCase("f:\\basic32"), "F:\\BASIC32");
    EXPECT_EQ(UpperCase("/i"), "/I");
    // UTF-8 bytes stay as they are, so a text never turns invalid.
    EXPECT_EQ(UpperCase("\xC3\xA9t\xC3\xA9"), "\xC3\xA9T\xC3\xA9");
    EXPECT_EQ(UpperCase(""), "");
}
