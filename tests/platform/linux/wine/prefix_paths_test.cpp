/*
 * Checks the Wine path helpers against a small prefix built on disk. WineDrivePath turns a
 * drive-letter path into a host path through the prefix's dosdevices links. MatchCaseBelow and
 * MatchCaseInPrefix replace each path component with the entry on disk that equals it without
 * case. FileNamesEqualWithoutCase compares two names without case, for UTF-8 and for single-byte
 * Windows-1252 text. SetUp builds the same tree before every WinePathTree test.
 */
#include "platform/linux/wine/case_insensitive_path.h"
#include "platform/linux/wine/drive_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/linux/wine/file_names.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;
using platform::linux_detail::FileNamesEqualWithoutCase;
using platform::linux_detail::MatchCaseBelow;
using platform::linux_detail::MatchCaseInPrefix;
using platform::linux_detail::WineDrivePath;

namespace {

class WinePathTree : public TempTreeTest {
  protected:
    // A prefix with Wine's two drives, one more on an absolute link, and a few programs.
    void SetUp() override {
        TempTreeTest::SetUp();
        MakeDirs("pfx/dosdevices");
        // c: is a link relative to the dosdevices folder, z: names the host root, and d: is an
        // absolute link elsewhere, so each kind of drive link gets exercised.
        fs::create_symlink("../drive_c", Native("pfx/dosdevices/c:"));
        fs::create_symlink("/", Native("pfx/dosdevices/z:"));
        fs::create_symlink(Native("media"), Native("pfx/dosdevices/d:"));
        MakeDirs("media");
        WriteFile("pfx/drive_c/Program Files/Stitch/WinStitch.exe", "MZ");
        WriteFile("pfx/drive_c/Program Files/Stitch/Readme.TXT", "");
        // Every spelling of "name.txt" but one, so that the folder's own order is no help.
        for (int bits = 0; bits < 15; ++bits) {
            std::string name = "name.txt";
            for (int i = 0; i < 4; ++i) {
                if ((bits & (1 << i)) != 0) {
                    name[i] = static_cast<char>(name[i] - 'a' + 'A');
                }
            }
            WriteFile("pfx/drive_c/many/" + name, "");
        }
        WriteFile(
            "pfx/drive_c/users/\xC3\x9Cn\xC3\xAF"
            "code/Stra\xC3\x9F"
            "e.txt",
            "");
        WriteFile("pfx/drive_c/file.txt", "");
        // A link to itself, which matching must not enter endlessly.
        fs::create_symlink("loop", Native("pfx/drive_c/loop"));
    }
};

TEST_F(WinePathTree, DrivePathsThroughTheDosdevicesLinks) {
    const std::string prefix = Native("pfx");
    const std::string driveC = Native("pfx/drive_c");
    const struct {
        std::string windows;
        std::string host;
    } cases[] = {
        {"C:\\Program Files\\Stitch\\WinStitch.exe",
         driveC + "/Program Files/Stitch/WinStitch.exe"},
        {"c:\\PROGRAM FILES\\x.exe", driveC + "/PROGRAM FILES/x.exe"},  // case as written
        {"C:/windows", driveC + "/windows"},
        {"C:", driveC},
        {"C:\\", driveC + "/"},
        {"D:\\Setup\\s.exe", Native("media/Setup/s.exe")},
        {"Z:\\etc\\hosts", "/etc/hosts"},
        {"z:\\", "/"},
        {"Z:", "/"},
        {"E:\\x.exe", ""},           // no such drive
        {"C:x.exe", ""},             // relative to the drive's current folder
        {"C:\\\\server\\x", ""},     // a share
        {"\\Program Files\\x", ""},  // no drive
        {"1:\\x", ""},
        {"", ""},
        {std::string("C:\\a\0b", 6), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WineDrivePath(prefix, c.windows), c.host) << c.windows;
    }
    // An empty or missing prefix gives "" for any drive.
    EXPECT_EQ(WineDrivePath("", "C:\\x"), "");
    EXPECT_EQ(WineDrivePath(Native("missing"), "C:\\x"), "");
}

TEST_F(WinePathTree, ComponentsMatchedWithoutCaseWhenTheExactNameIsMissing) {
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"drive_c/Program Files/Stitch/WinStitch.exe",
         "drive_c/Program Files/Stitch/WinStitch.exe"},
        {"drive_c/program files/STITCH/winstitch.exe",
         "drive_c/Program Files/Stitch/WinStitch.exe"},
        // Through the drive link, as a path made from C:\ is.
        {"dosdevices/C:/PROGRAM FILES/Stitch/readme.txt",
         "dosdevices/c:/Program Files/Stitch/Readme.TXT"},
        // Several candidates: the exact one, else the first in byte order.
        {"drive_c/many/name.txt", "drive_c/many/name.txt"},
        {"drive_c/many/Name.txt", "drive_c/many/Name.txt"},
        {"drive_c/many/NAME.TXT", "drive_c/many/NAMe.txt"},
        // Letters beyond ASCII.
        {"drive_c/USERS/\xC3\xBCN\xC3\x8F"
         "CODE/stra\xC3\x9F"
         "e.TXT",
         "drive_c/users/\xC3\x9Cn\xC3\xAF"
         "code/Stra\xC3\x9F"
         "e.txt"},
        // What matches nothing is kept as written, from there on.
        {"drive_c/missing/WinStitch.exe", "drive_c/missing/WinStitch.exe"},
        {"drive_c/program files/Gone/readme.txt", "drive_c/Program Files/Gone/readme.txt"},
        {"drive_c/FILE.TXT/readme.txt", "drive_c/file.txt/readme.txt"},
        {"drive_c/LOOP/readme.txt", "drive_c/loop/readme.txt"},
        {"drive_c//many/NAMe.txt/", "drive_c/many/NAMe.txt"},
        {"", ""},
    };
    // With NAME.txt absent, "NAMe.txt" wins because uppercase letters sort before lowercase in
    // byte order, making it the smallest spelling left; empty components and a trailing slash are
    // dropped from the result.
    const std::string base = Native("pfx");
    for (const auto& c : cases) {
        // An empty request gives the base itself, with no slash added.
        const std::string expected = *c.found ? base + "/" + c.found : base;
        EXPECT_EQ(MatchCaseBelow(base, c.asked), expected) << c.asked;
    }
}

// Only paths strictly below the prefix are rewritten. The prefix itself, the prefix with a slash,
// a sibling whose name merely starts with "pfx", a differently cased prefix and a path outside the
// tree all come back unchanged. A trailing slash on the prefix argument is accepted.
TEST_F(WinePathTree, OnlyPathsInsideThePrefixAreMatched) {
    const std::string prefix = Native("pfx");
    EXPECT_EQ(MatchCaseInPrefix(prefix, prefix + "/DRIVE_C/File.txt"),
              prefix + "/drive_c/file.txt");
    EXPECT_EQ(MatchCaseInPrefix(prefix + "/", prefix + "/DRIVE_C"), prefix + "/drive_c");
    for (const std::string& other : {prefix, prefix + "/", Native("pfx2/DRIVE_C"),
                                     Native("PFX/drive_c"), std::string("/ETC")}) {
        EXPECT_EQ(MatchCaseInPrefix(prefix, other), other) << other;
    }
}

TEST(WineNames, EqualWithoutCase) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"WinStitch.exe", "winstitch.EXE", true},
        {"a", "b", false},
        {"ab", "abc", false},
        {"\xC3\x84rger", "\xC3\xA4RGER", true},  // Ärger
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "\xC5\x82\xC3\x93"
         "D\xC5\xB9",
         true},                                          // Łódź
        {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF", true},  // ΣΟ
        {"\xD0\x9F\xD0\x81", "\xD0\xBF\xD1\x91", true},  // ПЁ
        {"\xC3\x97", "\xC3\xB7", false},                 // × is no capital of ÷
        {"\xC5\xB8", "\xC3\xBF", true},                  // Ÿ ÿ
        {"\xC4\xB0", "i", false},                        // İ
        {"\xC4", "\xE4", true},                          // Windows-1252 Ä ä
        {"\xC3\x84", "\xC3\xA5", false},
    };
    // Each pair is also checked reversed, so the comparison must be symmetric.
    for (const auto& c : cases) {
        EXPECT_EQ(FileNamesEqualWithoutCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(FileNamesEqualWithoutCase(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

}  // namespace
