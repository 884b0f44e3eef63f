#include <string>
#include <vector>

#include "lang/lang_text.h"
#include "lang/messages.h"
#include "misc/text_utils.h"
#include "tests/lang/lang_fixture.h"

// Message 0001 with this text, these placeholders given, and the text expected.
struct TextCase {
    const char* text;
    std::vector<std::string> given;
    const char* expected;
};

class LangTextTest : public LangTest {
  protected:
    // A language of one message 0001 with this text.
    void LoadOne(const std::string& text) { Load("Test", CrLf({"0001", text, "0002"})); }

    template <std::size_t N>
    void ExpectTexts(const TextCase (&cases)[N]) {
        for (const TextCase& c : cases) {
            LoadOne(c.text);
            std::string g[4];
            for (std::size_t i = 0; i < c.given.size(); ++i) {
                g[i] = c.given[i];
            }
            EXPECT_EQ(LangText(1, g[0], g[1], g[2], g[3]), c.expected) << c.text;
        }
    }
};

TEST_F(LangTextTest, MarkerTextForMissingNumbers) {
    Load("Test", CrLf({"0001", "one", "0002"}));
    EXPECT_EQ(LangText(9), "0009?");
    EXPECT_EQ(LangText(4103, "", "", "", "", true), " 1007? ");
    EXPECT_EQ(LangText(0x2A, "x"), "002A?");
    EXPECT_EQ(LangText(-1), "FFFF?");
    EXPECT_EQ(LangText(1, "", "", "", "", true), " one ");
}

TEST_F(LangTextTest, Ampersands) {
    const TextCase cases[] = {
        {"x&y", {}, "xy"}, {"x&&y", {}, "x&y"},
        {"&&&", {}, "&"},  {"Save && &Quit", {}, "Save & Quit"},
        {"&", {}, ""},     {"a&&&&b", {}, "a&&b"},
    };
    ExpectTexts(cases);
}

TEST_F(LangTextTest, Placeholders) {
    const TextCase cases[] = {
        {"Start %1", {"\u00ABViewer\u00BB"}, "Start \u00ABViewer\u00BB"},
        {"%1 %2 %3 %4 %1", {"a", "b", "c", "d"}, "a b c d a"},
        {"%10", {"a"}, "a0"},                // only one digit counts
        {"%1 %2", {"", "x"}, "%1 x"},        // placeholder 1 not given: stays
        {"%1|%2", {"   ", "  y "}, "%1|y"},  // blanks only: not given; others trimmed
        {"%1", {"%2", "z"}, "z"},            // inserted text takes part in the later placeholders
        {"%2 %1", {"%2", "z"}, "z z"},
        {"%1 %1", {"%1"}, "%1 %1"},  // never rescanned for its own placeholder
        {"%1", {"Viewer && Converter"}, "Viewer & Converter"},
        {"%5 %0 %", {"a"}, "%5 %0 %"},
    };
    ExpectTexts(cases);
}

TEST_F(LangTextTest, ChoiceGroupsFollowTheNumber) {
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"0", "item"},
        {"1", "item"},
        {"2", "items"},
        {"1 234", "items"},
        {"-5", "item"},
        {"abc", "item"},
        {"1.5", "items"},
        {"1.0", "item"},
        {"+1", "item"},
        {"0.999", "item"},
        {"1.0001", "items"},
        {"10e-1", "item"},
        {"1e1", "items"},
        {"1\t0", "items"},
        {"0.5E1", "items"},
        {"0.05e1", "item"},
        {"2x", "items"},
        {"1,5", "item"},
        {".5", "item"},
        {"00002", "items"},
        {"1e999999999999", "items"},
        {"9e-999999999999", "item"},
    };
    for (const auto& c : cases) {
        LoadOne("@1(item,items)");
        EXPECT_EQ(LangText(1, c.value), c.expected) << c.value;
    }
}

TEST_F(LangTextTest, ChoiceGroupsInText) {
    const TextCase cases[] = {
        {"%1 file@1(,s)", {"3"}, "3 files"},
        {"%1 file@1(,s)", {"1"}, "1 file"},
        {"mail %1 @1(one,many)", {"a@b"}, "mail a@b one"},
        {"@1(a,b) and @1(a,b)", {"5"}, "b and b"},
        {"@1(x,y) @1(p,q)", {"5"}, "y q"},
        {"@2(one,two) @1(one,two)", {"5"}, "@2(one,two) two"},  // 2 not given: stays
        {"%2 @2(byte,bytes) of %3 @3(byte,bytes)", {"", "1", "2"}, "1 byte of 2 bytes"},
        {"@1(a,b", {"5"}, "@1(a,b"},      // never closed: stays
        {"@1(a b)", {"5"}, "@1(a b)"},    // no comma: stays
        {"@1(a) b,c)", {"5"}, "a b,c)"},  // ")" before ",": the group shows its content
        {"@1(a) @1(b) x,y)", {"0"}, "a b x,y)"},
        {"@1(@1(a,b),c)", {"5"}, "b,c)"},
        {"@1(x,y&&z)", {"5"}, "y&z"},
        // What a replacement produced is not looked at again: no group is made of the "@"
        // before an emptied group and the text after it.
        {"@@1(,x)1(a,b)", {"0"}, "@1(a,b)"},
    };
    ExpectTexts(cases);
}

// A language file whose message holds thousands of groups, distinct and repeated, resolves
// each of them as a message of one group does.
TEST_F(LangTextTest, AMessageOfManyGroupsResolvesEveryOne) {
    std::string file = "0004\r\n";
    std::string ones;
    std::string manies;
    for (int i = 0; i < 30000; ++i) {
        const std::string n = std::to_string(i % 7 == 0 ? 7 : i);  // every 7th the same group
        file += "%1 @1(one" + n + ",many" + n + ")\r\n";
        ones += std::string(i ? "\n" : "") + "%1 one" + n;
        manies += std::string(i ? "\n" : "") + "%1 many" + n;
    }
    Load("Test", file + "0005\r\n");
    EXPECT_TRUE(LangText(4, "1") == ReplaceAll("%1", "1", ones));
    EXPECT_TRUE(LangText(4, "2") == ReplaceAll("%1", "2", manies));
}

TEST_F(LangTextTest, MultiLineTextKeepsItsLineFeeds) {
    Load("Test", CrLf({"0008", "Downloading %1", "%2 of %3 @3(byte,bytes)", "0009"}));
    EXPECT_EQ(LangText(8, "1.03.00", "1 234", "5 678 901"),
              "Downloading 1.03.00\n1 234 of 5 678 901 bytes");
}

TEST_F(LangTextTest, BinarySearchProbeRoundsHalfToEven) {
    // Two records with the same number: the probe (1 + 2) / 2 = 1.5 goes to 2.
    Load("Test", CrLf({"0003", "x", "0003", "y", "0004"}));
    EXPECT_EQ(FindMessage(3), 2);
    EXPECT_EQ(LangText(3), "y");
    // Records 1, 2, 5, 5: the second probe (3 + 4) / 2 = 3.5 goes to 4.
    Load("Test", CrLf({"0001", "a", "0002", "b", "0005", "c", "0005", "d", "0006"}));
    EXPECT_EQ(FindMessage(5), 4);
    EXPECT_EQ(LangText(5), "d");
}

TEST_F(LangTextTest, FindsEveryRecordOfALargeTable) {
    std::string content;
    for (int id = 0; id < 1000; id += 3) {
        char line[8];
        std::snprintf(line, sizeof line, "%04X", id);
        content += std::string(line) + "\r\nm" + std::to_string(id) + "\r\n";
    }
    Load("Test", content + "7FFF\r\n");
    ASSERT_EQ(MessageCount, 334);
    for (int id = -5; id < 1005; ++id) {
        const std::int32_t found = FindMessage(static_cast<std::int16_t>(id));
        if (id >= 0 && id < 1000 && id % 3 == 0) {
            ASSERT_GT(found, 0) << id;
            EXPECT_EQ(Messages[static_cast<std::size_t>(found)].Id, id);
        } else {
            EXPECT_EQ(found, 0) << id;
        }
    }
}

TEST_F(LangTextTest, EmptyTableFindsNothing) {
    EXPECT_EQ(MessageCount, 0);
    for (int id : {0, 1, -1, 32767, -32768}) {
        EXPECT_EQ(FindMessage(static_cast<std::int16_t>(id)), 0);
    }
}
