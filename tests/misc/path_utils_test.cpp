#include "misc/path_utils.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>

#include "platform/win_types.h"
#include "tests/support/temp_tree.h"

TEST(AddBackslash, Cases) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\", "C:\\"},
        {"C:\\Programs", "C:\\Programs\\"},
        {"\"C:\\Program Files\\Stitch\"", "C:\\Program Files\\Stitch\\"},
        {"\"C:\\Stitch\\\"", "C:\\Stitch\\"},
        {"", "\\"},
        {"\"\"", "\\"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(AddBackslash(path), expected) << path;
    }
}

TEST(IsFullPath, OnlyAPathFromARootIsFull) {
    const struct {
        const char* path;
        bool full;
    } cases[] = {
        {"C:\\Programs\\X.exe", true},
        {"c:/Programs/X.exe", true},
        {"\\opt\\x", true},
        {"/opt/x", true},
        {"C:X.exe", false},  // the drive's current folder
        {"X.exe", false},
        {".\\X.exe", false},
        {"..\\X.exe", false},
        {"1:\\X.exe", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFullPath(c.path), c.full) << c.path;
    }
}

TEST(PathPart, NoExtensionCutsAtTheLastDotOfTheWholeText) {
    const std::pair<std::string, std::string> cases[] = {
        {"English.lng", "English"}, {"readme", "readme"}, {"old.dir\\readme", "old"},
        {"a.b.c", "a.b"},           {".hidden", ""},      {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(PathPart(PathNoExtension, path), expected) << path;
    }
}

class SpecialFolder : public TempTreeTest {};

#ifndef _WIN32  // the Linux meaning of short names and special folders (Windows: *_windows_test)
class PathPartTree : public TempTreeTest {};

// Linux has no 8.3 names and its paths are case-sensitive: the short form of an existing path
// is the path itself, in its own case; a missing path has none.
TEST_F(PathPartTree, ShortFormOfExistingAndMissingPaths) {
    WriteFile("Mixed Case.Dir/File.TXT", "x");
    const std::string file = Module("Mixed Case.Dir/File.TXT");
    EXPECT_EQ(PathPart(PathShortForm, file), file);
    EXPECT_EQ(PathPart(PathShortForm, Module("Mixed Case.Dir")), Module("Mixed Case.Dir"));
    EXPECT_EQ(PathPart(PathShortForm, Module("missing")), "");
    EXPECT_EQ(PathPart(PathShortForm, Module("mixed case.dir")), "");
    EXPECT_EQ(PathPart(PathShortForm, ""), "");
    // Both options: the short form first, then the extension goes.
    EXPECT_EQ(PathPart(PathShortForm | PathNoExtension, file), Module("Mixed Case.Dir/File"));
    EXPECT_EQ(PathPart(PathShortForm | PathNoExtension, Module("Mixed Case.Dir/nofile")), "");
}

TEST_F(PathPartTree, ShortFormThatDoesNotFitTheBufferIsEmpty) {
    // A path of exactly 259 characters still fits 260 with its NUL; one more does not.
    std::string rel;
    while (Module(rel).size() < platform::MAX_PATH - 1 - 10) {
        rel += "d/";
    }
    MakeDirs(rel);
    const std::size_t room = platform::MAX_PATH - 1 - Module(rel).size();
    const std::string fits = rel + std::string(room, 'f');
    const std::string tooLong = rel + std::string(room + 1, 'f');
    WriteFile(fits, "x");
    WriteFile(tooLong, "x");
    ASSERT_EQ(Module(fits).size(), platform::MAX_PATH - 1);
    EXPECT_EQ(PathPart(PathShortForm, Module(fits)), Module(fits));
    EXPECT_EQ(PathPart(PathShortForm, Module(tooLong)), "");
}

TEST_F(SpecialFolder, TemporaryFolderWithoutTrailingBackslash) {
    EXPECT_EQ(GetSpecialFolder(-1, false), Module("tmp"));
    EXPECT_EQ(GetSpecialFolder(-1, true), Module("tmp"));
    // A trailing slash in the variable changes nothing.
    setenv("TMPDIR", (Native("tmp") + "/").c_str(), 1);
    EXPECT_EQ(GetSpecialFolder(-1, false), Module("tmp"));
}

TEST_F(SpecialFolder, UnusableTmpdirGivesTheUsersPrivateFolder) {
    // Missing, relative, or the root: the session's private runtime folder instead.
    for (const std::string& tmpdir :
         {Native("gone"), std::string("relative/dir"), std::string("/")}) {
        setenv("TMPDIR", tmpdir.c_str(), 1);
        EXPECT_EQ(GetSpecialFolder(-1, false), Module("run")) << tmpdir;
        EXPECT_EQ(GetSpecialFolder(-1, true), Module("run")) << tmpdir;
    }
}

TEST_F(SpecialFolder, TemporaryFolderTooLongForTheBufferIsEmpty) {
    std::string rel = "tmp/";
    while (Module(rel).size() < platform::MAX_PATH + 10) {
        rel += std::string(50, 't') + "/";
    }
    MakeDirs(rel);
    setenv("TMPDIR", Native(rel).c_str(), 1);
    EXPECT_EQ(GetSpecialFolder(-1, false), "");
    EXPECT_EQ(GetSpecialFolder(-1, true), "");
}

TEST_F(SpecialFolder, ApplicationDataIsTheXdgConfigFolder) {
    EXPECT_EQ(GetSpecialFolder(26, true), Module("home/.config"));
    // Without XDG_CONFIG_HOME: ~/.config, created when missing so that a folder can be made
    // inside it, as on Windows where it always exists.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", Native("other-home").c_str(), 1);
    MakeDirs("other-home");
    EXPECT_EQ(GetSpecialFolder(26, true), Module("other-home/.config"));
    EXPECT_TRUE(Exists("other-home/.config"));
    EXPECT_EQ(GetSpecialFolder(26, false), Module("other-home/.config"));
}

#endif

TEST_F(SpecialFolder, UnknownFolderNumberGivesEmptyText) {
    EXPECT_EQ(GetSpecialFolder(5, false), "");
    EXPECT_EQ(GetSpecialFolder(0x1C, true), "");
}

class MakeFolderTree : public TempTreeTest {};

TEST_F(MakeFolderTree, CreatesOneLevelAndIgnoresEveryError) {
    MakeFolder(Module("one"));
    EXPECT_TRUE(Exists("one"));
    MakeFolder(Module("one"));  // exists already: ignored
    EXPECT_TRUE(Exists("one"));
    MakeFolder(Module("missing/two"));  // parent missing: not created
    EXPECT_FALSE(Exists("missing"));
    WriteFile("file", "x");
    MakeFolder(Module("file"));  // a file of that name stays a file
    EXPECT_EQ(ReadFile("file"), "x");
    MakeFolder("");
    MakeFolder("Q:\\nowhere");
}

#ifndef _WIN32  // mode bits
TEST_F(MakeFolderTree, FolderInTheTemporaryFolderIsPrivate) {
    const mode_t old = umask(0);
    MakeFolder(GetSpecialFolder(-1, true) + "\\VelorinMenu");
    MakeFolder(Module("elsewhere"));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(Native("tmp/VelorinMenu").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(Native("elsewhere").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
}
#endif
