/*
 * Tests the desktop entry helpers against each other. UnescapeDesktopValue undoes the string
 * escapes \s, \n, \t, \r and \\, and leaves any other backslash pair as written.
 * EscapeDesktopValue is its inverse for every text the format can hold, and it drops control
 * characters. DesktopEntryText writes a group of key=value lines, and ParseDesktopEntryFile splits
 * text into groups whose keys can hold repeated values.
 */
#include "platform/linux/desktop/desktop_entry_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::linux_detail::DesktopEntryText;
using platform::linux_detail::EscapeDesktopValue;
using platform::linux_detail::ParseDesktopEntryFile;
using platform::linux_detail::UnescapeDesktopValue;
using Values = std::vector<std::string>;

TEST(DesktopEntryFile, StringEscapes) {
    struct Case {
        std::string written;
        std::string meant;
    };
    // Each case pairs the text as it stands in a file with its meaning; "end\\" shows that a lone
    // trailing backslash is kept.
    const std::vector<Case> cases = {
        {"a\\sb\\nc\\td\\re\\\\f", "a b\nc\td\re\\f"},
        // Not an escape: the backslash stays, so an Exec value's own \" and \$ reach its reader.
        {"say \\\"hi\\\" \\$HOME \\q", "say \\\"hi\\\" \\$HOME \\q"},
        {"\\\\\\\\", "\\\\"},
        {"end\\", "end\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(UnescapeDesktopValue(c.written), c.meant);
    }
}

TEST(DesktopEntryFile, EscapingComesBackUnchangedAndDropsWhatTheFormatCannotHold) {
    const std::string texts[] = {" lead", "a\\b", "two\nlines\r\tend", "\\s is text", "trailing  "};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string escaped = EscapeDesktopValue(text);
        EXPECT_EQ(escaped.find_first_of("\n\r\t"), std::string::npos);
        EXPECT_NE(escaped.front(), ' ');
        EXPECT_EQ(UnescapeDesktopValue(escaped), text);
    }
    // The literal is split so that the hex escapes cannot absorb the letters after them. The
    // length 8 takes the seven characters plus the literal's terminating NUL, and every control
    // byte is dropped.
    EXPECT_EQ(EscapeDesktopValue(std::string("a\x01"
                                             "b\x7f"
                                             "c\0d",
                                             8)),
              "abcd");

    const std::string entry = DesktopEntryText("Desktop Entry", {{"Name", " x\ny"}, {"K", "v"}});
    EXPECT_EQ(entry, "[Desktop Entry]\nName=\\sx\\ny\nK=v\n");
    // Parsing keeps values still escaped, exactly as written.
    EXPECT_EQ(ParseDesktopEntryFile(entry).ValuesOf("Desktop Entry", "Name"), Values{"\\sx\\ny"});
}

TEST(DesktopEntryFile, GroupsKeysAndTheLinesAroundThem) {
    const std::string text =
        "Exec=before any group\n"
        "# Exec=a comment\r\n"
        "[Desktop Entry]\r\n"
        "  Name [de] = Hallo \r\n"
        "Name=First\n"
        "not a key line\n"
        "Name=Second\n"
        "Exec=\n"
        "[Desktop Entry\n"
        "Name=in an unclosed header\n"
        "  [Other] \n"
        "Name=Other\n"
        "[Desktop Entry]\n"
        "Name=Third";
    // The header with blanks around it still counts. After '=', only leading blanks are trimmed,
    // so "Hallo " keeps its trailing space. CRLF endings, comment lines, lines without '=' and a
    // last line without a newline are all handled.
    const auto file = ParseDesktopEntryFile(text);
    EXPECT_EQ(file.ValuesOf("", "Exec"), Values{"before any group"});
    EXPECT_EQ(file.ValuesOf("Desktop Entry", "Name"), (Values{"First", "Second", "Third"}));
    EXPECT_EQ(file.ValuesOf("Desktop Entry", "Name [de]"), Values{"Hallo "});
    EXPECT_EQ(file.ValuesOf("Desktop Entry", "Exec"), Values{""});
    EXPECT_EQ(file.ValuesOf("Other", "Name"), Values{"Other"});
    // Five groups: the unnamed one before any header, two named Desktop Entry, the unclosed one,
    // and Other. ValuesOf gathers values from every group of a name, so Third appears.
    EXPECT_EQ(file.groups.size(), 5u);
    EXPECT_EQ(file.groups[2].keys.size(), 1u);  // the unclosed header's group, named by no one
    EXPECT_TRUE(ParseDesktopEntryFile("").groups.empty());
}

}  // namespace
