#include "misc/file_utils.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/temp_tree.h"

class FileExistsTree : public TempTreeTest {};

TEST_F(FileExistsTree, TrueOnlyForAReadableFileAndAlwaysRemembersThePath) {
    WriteFile("dir/file.lng", "");
    std::vector<std::pair<std::string, bool>> cases = {
        {Module("dir/file.lng"), true}, {Module("dir"), false},  // a folder
        {Module("dir/missing"), false}, {"", false},
        {"Q:\\file.lng", false},  // a drive letter without a Windows prefix, or no such drive
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo(Native("fifo").c_str(), 0600), 0);
    cases.push_back({Module("fifo"), false});  // neither a file nor a hang
#endif
    for (const auto& [path, exists] : cases) {
        EXPECT_EQ(FileExists(path), exists) << path;
        EXPECT_EQ(LastTestedPath, path);
    }
}

#ifndef _WIN32  // another user's identity: fork and setuid
TEST_F(FileExistsTree, FileThatTheUserMayNotReadDoesNotExist) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    WriteFile("secret", "x");
    ASSERT_EQ(chmod(Native("secret").c_str(), 0600), 0);
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    // Root reads every file; a child with another user's identity does not.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        const bool secret = FileExists(Module("secret"));
        _exit(secret ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

class ReadTextLineTree : public TempTreeTest {
  protected:
    // Every result of ReadTextLine until the end of the file.
    std::vector<std::string> Lines(const std::string& content) {
        WriteFile("lines.txt", content);
        platform::InputFile file;
        EXPECT_TRUE(file.Open(Module("lines.txt")));
        std::vector<std::string> lines;
        while (!file.AtEnd()) {
            lines.push_back(ReadTextLine(file));
        }
        return lines;
    }
};

TEST_F(ReadTextLineTree, LinesEndingWithCrLf) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("abc\r\n"), V{"abc"});
    EXPECT_EQ(Lines("\n"), V{""});
    EXPECT_EQ(Lines("\r\n\r\nx\r\n"), (V{"", "", "x"}));
    // Two characters are taken off, whatever they are.
    EXPECT_EQ(Lines("abc\n"), V{"ab"});
    // A last line without a line feed is never returned.
    EXPECT_EQ(Lines("one\r\ntwo"), (V{"one", ""}));
}

TEST_F(ReadTextLineTree, LineOf256BytesIsLostAndTheNextCallStartsWithByte257) {
    const std::string line256(256, 'a');
    EXPECT_EQ(Lines(line256 + "rest\r\n"), (std::vector<std::string>{"", "rest"}));
    // 254 characters and CR LF fit exactly; one more does not.
    const std::string longest(254, 'b');
    EXPECT_EQ(Lines(longest + "\r\nnext\r\n"), (std::vector<std::string>{longest, "next"}));
    EXPECT_EQ(Lines(std::string(255, 'c') + "\r\nnext\r\n"),
              (std::vector<std::string>{"", "", "next"}));
}

TEST_F(ReadTextLineTree, LineAcrossTheReadBufferEdge) {
    // The file is read in blocks of 64 KiB: a line that straddles two blocks comes back whole.
    const std::string filler(30, 'x');
    std::string content;
    for (int i = 0; i < 2047; ++i) {
        content += filler + "\r\n";  // 2047 lines of 32 bytes end at 65504
    }
    const std::string straddling = "straddling the edge at 65536, forty-six bytes";
    content += straddling + "\r\nlast\r\n";
    ASSERT_GT(content.size() - 6, 65536u);
    const std::vector<std::string> got = Lines(content);
    ASSERT_EQ(got.size(), 2049u);
    EXPECT_EQ(got[2046], filler);
    EXPECT_EQ(got[2047], straddling);
    EXPECT_EQ(got[2048], "last");
}

TEST_F(ReadTextLineTree, Windows1252AndUtf8Lines) {
    // "Français" and the euro sign as a Windows file holds them, and the same in UTF-8.
    EXPECT_EQ(Lines("Fran\xE7"
                    "ais \x80\r\nFran\xC3\xA7"
                    "ais \xE2\x82\xAC\r\n"),
              (std::vector<std::string>{"Fran\xC3\xA7"
                                        "ais \xE2\x82\xAC",
                                        "Fran\xC3\xA7"
                                        "ais \xE2\x82\xAC"}));
}
