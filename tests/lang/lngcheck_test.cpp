/*
 * Tests run RunLngCheck on a temporary .lng file built from GoodLines, which writes every id in
 * UsedMessages, then a text using exactly its placeholder count, and closes with 7FFF. Each error
 * case changes its own copy of those lines and joins them with CR LF by default. It then expects
 * the report to contain a given fragment and the status to be 1, while a clean or warnings-only
 * file gives status 0. LineOf turns a line of the unchanged GoodLines into its line number, so
 * expected numbers follow the layout of UsedMessages rather than fixed values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lang/message_numbers.h"
#include "tests/support/temp_tree.h"
#include "tools/lngcheck/lng_check.h"

namespace {

// A complete file: every used number, each using exactly the placeholders it is given.
std::vector<std::string> GoodLines() {
    std::vector<std::string> lines = {"; a comment"};
    for (const UsedMessage& used : UsedMessages) {
        char id[8];
        // Masking to 16 bits keeps the hex to at most four digits, which with the terminator fits
        // id[8].
        std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(used.Id) & 0xFFFFu);
        lines.push_back(id);
        std::string text = "text";
        // For two placeholders the text becomes "text %1 @1(one,many) %2 @2(one,many)", so each
        // placeholder and its choice group appear once.
        for (int n = 1; n <= used.Placeholders; ++n) {
            text += " %" + std::to_string(n) + " @" + std::to_string(n) + "(one,many)";
        }
        lines.push_back(text);
    }
    // The closing id line ends the last real message; text after it makes the checker call 7FFF
    // lost.
    lines.push_back("7FFF");
    return lines;
}

// LineEndsAndTheLastLine passes "\n" here to bring out the line-feed error.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string out;
    for (const std::string& line : lines) {
        out += line + end;
    }
    return out;
}

// Line number (from 1) of the given line in GoodLines().
int LineOf(const std::string& line) {
    // Rebuilds GoodLines on each call, so numbers always refer to the unchanged layout, even
    // inside a case that has edited its own copy.
    const auto lines = GoodLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) {
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

}  // namespace

class LngCheckTest : public TempTreeTest {
  protected:
    // Runs the checker on a file with this content; returns its report.
    std::string Check(const std::string& content, int& status) {
        // The report stream collects everything the checker prints, and the status comes back
        // through the reference.
        WriteFile("t.lng", content);
        std::ostringstream out;
        status = RunLngCheck({Native("t.lng")}, out);
        return out.str();
    }
};

TEST_F(LngCheckTest, CompleteFileHasNothingToReport) {
    int status = -1;
    EXPECT_EQ(Check(Join(GoodLines()), status), "");
    EXPECT_EQ(status, 0);
}

TEST_F(LngCheckTest, ReportsEachErrorWithItsLine) {
    // Taken before the table because the lambda for message 8 captures it by reference.
    const int line8 = LineOf("0008");
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string expected;  // part of the report
    } cases[] = {
        {"missing",
         [] {
             auto l = GoodLines();
             // LineOf - 1 is the index of the id line, and LineOf + 1 is one past its text line,
             // so both lines of message 0005 go.
             l.erase(l.begin() + LineOf("0005") - 1, l.begin() + LineOf("0005") + 1);
             return l;
         }(),
         "t.lng: error: message 0005 is missing"},
        {"twice",
         [] {
             auto l = GoodLines();
             // Inserted before the closing 7FFF, so the second 0003 takes the old position of
             // 7FFF, line GoodLines().size().
             l.insert(l.end() - 1, {"0003", "again"});
             return l;
         }(),
         ":" + std::to_string(GoodLines().size()) +
             ": error: message 0003 is defined twice (first at line " +
             std::to_string(LineOf("0003")) + ")"},
        {"long line",
         [] {
             auto l = GoodLines();
             // LineOf as an index points at the text line after the id, which is line LineOf + 1,
             // and 255 is one more than the 254 that LongestReadableLinePasses accepts.
             l[static_cast<std::size_t>(LineOf("0001"))] = std::string(255, 'x');
             return l;
         }(),
         ":" + std::to_string(LineOf("0001") + 1) + ": error: line is longer than 254 characters"},
        {"stray text",
         [] {
             auto l = GoodLines();
             l.insert(l.begin(), "hello");
             return l;
         }(),
         ":1: error: text before the first id line is dropped"},
        {"lost last message",
         [] {
             auto l = GoodLines();
             l.push_back("after the end");
             return l;
         }(),
         ":" + std::to_string(GoodLines().size()) + ": error: message 7FFF is lost"},
        {"id 8000 and up",
         [] {
             auto l = GoodLines();
             l.insert(l.end() - 1, {"8000", "x"});
             return l;
         }(),
         ":" + std::to_string(GoodLines().size()) + ": error: id 8000 is 8000 or more"},
        {"bad UTF-8",
         [] {
             auto l = GoodLines();
             // A lone 0xE9 byte with no continuation bytes is not valid UTF-8.
             l[LineOf("0001")] = "caf\xE9";
             return l;
         }(),
         ":" + std::to_string(LineOf("0001") + 1) + ": error: not valid UTF-8"},
        {"placeholder never given",
         [] {
             auto l = GoodLines();
             // Message 0001 is given no placeholders, so %1 is an error, reported at the id line.
             l[LineOf("0001")] = "no %1 here";
             return l;
         }(),
         ":" + std::to_string(LineOf("0001")) + ": error: message 0001 uses placeholder 1"},
        {"fourth placeholder of message 8",
         [&] {
             auto l = GoodLines();
             l[static_cast<std::size_t>(line8)] = "%1 %2 %3 %4";
             return l;
         }(),
         ":" + std::to_string(line8) + ": error: message 0008 uses placeholder 4"},
        {"choice group of a placeholder never given",
         [] {
             auto l = GoodLines();
             l[LineOf("0009")] = "%1 @2(a,b)";
             return l;
         }(),
         ": error: message 0009 uses placeholder 2"},
        {"absurdly long message",
         [] {
             auto l = GoodLines();
             // Inserts 20 lines before the text "text" of 0001: 20 × 250 bytes + 4 bytes + 20
             // joining line feeds gives the 5024 bytes expected.
             l.insert(l.begin() + LineOf("0001"), 20, std::string(250, 'x'));
             return l;
         }(),
         ":" + std::to_string(LineOf("0001")) + ": error: message 0001 is 5024 bytes long"},
        {"too many choice groups",
         [] {
             auto l = GoodLines();
             for (int i = 0; i < 17; ++i) {
                 // Seventeen extra lines of one group each, plus the group already in the text
                 // line, make the 18 groups expected.
                 l.insert(l.begin() + LineOf("0004"), "@1(one,many)");
             }
             return l;
         }(),
         ":" + std::to_string(LineOf("0004")) + ": error: message 0004 has 18 choice groups"},
        {"absurdly large file",
         [] {
             auto l = GoodLines();
             // Ids 3000 to 47FF are 6144 messages of 6 + 42 bytes each, which adds 294912 bytes,
             // so the expected 295283 leaves 371 bytes for the good file itself.
             for (unsigned id = 0x3000; id < 0x4800; ++id) {
                 char line[8];
                 std::snprintf(line, sizeof line, "%04X", id);
                 l.insert(l.end() - 1, {line, std::string(40, 'x')});
             }
             return l;
         }(),
         "t.lng: error: file is 295283 bytes"},
    };
    for (const auto& c : cases) {
        int status = -1;
        const std::string report = Check(Join(c.lines), status);
        EXPECT_NE(report.find(c.expected), std::string::npos) << c.what << ":\n" << report;
        EXPECT_EQ(status, 1) << c.what;
    }
}

TEST_F(LngCheckTest, LineEndsAndTheLastLine) {
    int status = -1;
    // With LF alone the very first line is already reported.
    std::string report = Check(Join(GoodLines(), "\n"), status);
    EXPECT_NE(report.find(":1: error: line ends with a line feed alone, not CR LF (and "),
              std::string::npos)
        << report;
    EXPECT_EQ(status, 1);

    std::string content = Join(GoodLines());
    // Without CR LF the closing 7FFF is never read, so the message before it stays open and is
    // counted missing; the test expects that message to be 2001.
    content.resize(content.size() - 2);  // the closing id line loses its CR LF
    report = Check(content, status);
    EXPECT_NE(report.find(":" + std::to_string(GoodLines().size()) +
                          ": error: last line has no CR LF and is never read"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("message 2001 is missing"), std::string::npos) << report;
    EXPECT_EQ(status, 1);
}

TEST_F(LngCheckTest, LongestReadableLinePasses) {
    auto lines = GoodLines();
    // 254 characters is the longest text line the checker accepts without error.
    lines[static_cast<std::size_t>(LineOf("0001"))] = std::string(254, 'x');
    int status = -1;
    EXPECT_EQ(Check(Join(lines), status), "");
    EXPECT_EQ(status, 0);
}

TEST_F(LngCheckTest, RestOfASplitLineIsReadAsALineOfItsOwn) {
    // The reader returns the first 256 bytes as an empty line and the rest as the text.
    auto lines = GoodLines();
    const int line = LineOf("0001");
    // The first 256 bytes come back as an empty line, so "%2" alone becomes the text of 0001 and
    // brings a placeholder error on top of the long-line error.
    lines[static_cast<std::size_t>(line)] = std::string(256, 'x') + "%2";
    int status = -1;
    const std::string report = Check(Join(lines), status);
    EXPECT_NE(report.find(":" + std::to_string(line + 1) + ": error: line is longer"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(":" + std::to_string(line) + ": error: message 0001 uses placeholder 2"),
              std::string::npos)
        << report;
    EXPECT_EQ(status, 1);
}

TEST_F(LngCheckTest, WarningsDoNotFail) {
    auto lines = GoodLines();
    // The ")" after "a" closes the group before its second choice, which is only a warning.
    lines[static_cast<std::size_t>(LineOf("0009"))] = "%1 @1(a) b,c)";
    // An id that UsedMessages lacks is only a warning.
    lines.insert(lines.end() - 1, {"0100", "spare"});
    int status = -1;
    const std::string report = Check(Join(lines), status);
    EXPECT_NE(report.find("warning: message 0009: choice group @1( has its \")\" before"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("warning: message 0100 is not used by the program"), std::string::npos)
        << report;
    // Warnings alone keep both the word "error" out of the report and the status at 0.
    EXPECT_EQ(report.find("error"), std::string::npos) << report;
    EXPECT_EQ(status, 0);
}

TEST_F(LngCheckTest, UnreadableFileIsAnError) {
    std::ostringstream out;
    // The file is never written, so reading fails and the status is 1.
    EXPECT_EQ(RunLngCheck({Native("missing.lng")}, out), 1);
    EXPECT_NE(out.str().find("missing.lng: error: cannot be read"), std::string::npos);
}
