/*
 * Checks how the platform layer answers Win32-style folder queries and guards folder changes on
 * Linux. The temporary and application-data folders are chosen from TMPDIR, XDG_RUNTIME_DIR,
 * XDG_CACHE_HOME, XDG_CONFIG_HOME and HOME; the tests fix which candidate wins by owner and
 * permissions, and that folders made on demand end up mode 0700. Each query that fills a caller's
 * buffer is checked for the convention of returning the needed size and leaving a too-small buffer
 * untouched. Owner, group and write-bit checks gate creating, writing, listing and deleting. Cases
 * that need another user run as root and fork a child that drops to another user id.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;
using platform::DWORD;

namespace {
// Takes a copy and sorts it, so comparisons do not depend on the order ListFolder returns.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

bool RunningAsRoot() {
    return geteuid() == 0;
}
}  // namespace

class FoldersTree : public TempTreeTest {};

// ------------------------------------------------------------- GetTempPathA

TEST_F(FoldersTree, GetTempPathCopiesThePathWithItsBackslashWhenItFits) {
    // The result always ends in a backslash, and the return value counts characters without the
    // NUL.
    const std::string expected = Module("tmp") + "\\";
    char buffer[platform::MAX_PATH];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(platform::GetTempPathA(platform::MAX_PATH, buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);

    // Exactly one character short (no room for the NUL): the size needed, buffer untouched.
    std::memset(buffer, 'Z', sizeof buffer);
    const auto len = static_cast<DWORD>(expected.size());
    // With len characters there is no room for the NUL, so the call returns len + 1 and writes
    // nothing. With len + 1 it fits and returns len: for a 20-character path, size 20 gives 21 and
    // size 21 gives 20.
    EXPECT_EQ(platform::GetTempPathA(len, buffer), len + 1);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(platform::GetTempPathA(len + 1, buffer), len);
    // A zero size with a null buffer is a plain size query.
    EXPECT_EQ(platform::GetTempPathA(0, nullptr), len + 1);
}

TEST_F(FoldersTree, TemporaryFolderIsAlwaysOneOfTheUsersOwn) {
    MakeDirs("mine");
    MakeDirs("shared");
    MakeDirs("group");
    ASSERT_EQ(chmod(Native("mine").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Native("shared").c_str(), 01777), 0);  // like /tmp
    ASSERT_EQ(chmod(Native("group").c_str(), 0770), 0);
    fs::create_directory_symlink(Native("mine"), Native("link-to-mine"));
    WriteFile("file", "x");
    // What TMPDIR names is taken only when it is private; else the session's runtime folder.
    const std::pair<const char*, const char*> cases[] = {
        {"mine", "mine"},   {"shared", "run"}, {"group", "run"}, {"link-to-mine", "run"},
        {"missing", "run"}, {"file", "run"},   {nullptr, "run"},
    };
    char buffer[platform::MAX_PATH] = {};
    for (const auto& [tmpdir, expected] : cases) {
        if (tmpdir != nullptr) {
            SetEnv("TMPDIR", Native(tmpdir));
        } else {
            UnsetEnv("TMPDIR");
        }
        ASSERT_GT(platform::GetTempPathA(platform::MAX_PATH, buffer), 0u);
        EXPECT_EQ(std::string(buffer), Module(expected) + "\\") << (tmpdir ? tmpdir : "unset");
    }
    // The file system's root, however spelled, is everybody's.
    for (const char* root : {"/", "/.", "relative"}) {
        // "/", "/." and a relative value all fall back to the runtime folder as well.
        SetEnv("TMPDIR", root);
        ASSERT_GT(platform::GetTempPathA(platform::MAX_PATH, buffer), 0u);
        EXPECT_EQ(std::string(buffer), Module("run") + "\\") << root;
    }

    // A runtime folder others may write is no better; then the cache home, made private.
    SetEnv("TMPDIR", Native("shared"));
    SetEnv("XDG_RUNTIME_DIR", Native("shared"));
    SetEnv("XDG_CACHE_HOME", Native("new/cache"));
    ASSERT_GT(platform::GetTempPathA(platform::MAX_PATH, buffer), 0u);
    // With both the temporary and the runtime folder shared, the cache home is used. It is created
    // because it does not exist, and it is made mode 0700.
    EXPECT_EQ(std::string(buffer), Module("new/cache") + "\\");
    struct stat st {};
    ASSERT_EQ(stat(Native("new/cache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // None at all: no temporary folder, rather than a shared one.
    UnsetEnv("XDG_RUNTIME_DIR");
    // The cache home sits under a regular file, so it cannot be made. With no runtime folder
    // either, the call returns 0 and leaves the buffer alone.
    SetEnv("XDG_CACHE_HOME", Native("file/cache"));
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(platform::GetTempPathA(platform::MAX_PATH, buffer), 0u);
    EXPECT_EQ(buffer[0], 'Z');
}

TEST_F(FoldersTree, TwoUsersNeverShareATemporaryFolder) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    // Both sessions name the shared sticky folder and have no runtime folder: where every
    // user once got the same folder, which the first of them could fill for the others.
    MakeDirs("shared");
    ASSERT_EQ(chmod(Native("shared").c_str(), 01777), 0);
    // The tree's root must be searchable so the other user can reach its home folder inside it.
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    MakeDirs("their-home");
    ASSERT_EQ(chown(Native("their-home").c_str(), 65534, 65534), 0);
    SetEnv("TMPDIR", Native("shared"));
    UnsetEnv("XDG_RUNTIME_DIR");
    const std::string theirs = Module("their-home/.cache") + "\\";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is set before the user, since after giving up root setgid would fail. Exit
        // code 10 means the drop itself failed.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(10);
        }
        setenv("HOME", Native("their-home").c_str(), 1);
        // With XDG_CACHE_HOME unset, the expected answer is the .cache folder under the other
        // user's HOME.
        unsetenv("XDG_CACHE_HOME");
        char buffer[platform::MAX_PATH] = {};
        // buffer == theirs compares the C string with the std::string by content.
        _exit(platform::GetTempPathA(platform::MAX_PATH, buffer) > 0 && buffer == theirs ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's temporary folder is not its own";
    char buffer[platform::MAX_PATH] = {};
    ASSERT_GT(platform::GetTempPathA(platform::MAX_PATH, buffer), 0u);
    // The parent still gets its own cache folder, not the one the child used.
    EXPECT_EQ(std::string(buffer), Module("home/.cache") + "\\");
}

// ---------------------------------------------------------- SHGetFolderPathA

TEST_F(FoldersTree, ApplicationDataFolder) {
    char path[platform::MAX_PATH];
    std::memset(path, 'Z', sizeof path);
    EXPECT_EQ(platform::SHGetFolderPathA(nullptr, platform::CSIDL_APPDATA, nullptr, 0, path), 0);
    // By default the folder is .config under the fixture's home.
    EXPECT_EQ(std::string(path), Module("home/.config"));

    // A configuration folder that does not exist yet is made, private to the user.
    setenv("XDG_CONFIG_HOME", Native("new/config").c_str(), 1);
    EXPECT_EQ(platform::SHGetFolderPathA(nullptr, platform::CSIDL_APPDATA, nullptr, 0, path), 0);
    EXPECT_EQ(std::string(path), Module("new/config"));
    struct stat st {};
    ASSERT_EQ(stat(Native("new/config").c_str(), &st), 0);
    // The missing configuration folder is made with mode 0700, whatever the umask.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FoldersTree, ApplicationDataFailures) {
    char path[platform::MAX_PATH];
    std::memset(path, 'Z', sizeof path);
    // Only the application-data folder is known.
    EXPECT_NE(platform::SHGetFolderPathA(nullptr, 0x05, nullptr, 0, path), 0);
    EXPECT_NE(platform::SHGetFolderPathA(nullptr, platform::CSIDL_APPDATA, nullptr, 0, nullptr), 0);
    // A folder whose path does not fit MAX_PATH is a failure, not a cut path.
    setenv("XDG_CONFIG_HOME", ("/" + std::string(300, 'c')).c_str(), 1);
    EXPECT_NE(platform::SHGetFolderPathA(nullptr, platform::CSIDL_APPDATA, nullptr, 0, path), 0);
    EXPECT_EQ(path[0], 'Z');
}

// --------------------------------------------------------- GetShortPathNameA

TEST_F(FoldersTree, ShortPathOfAnExistingPathIsThePathItself) {
    WriteFile("Some Folder/Long File Name.Text", "x");
    const std::string file = Module("Some Folder/Long File Name.Text");
    char buffer[platform::MAX_PATH];
    // No short names are made: an existing file or folder returns itself, and the count excludes
    // the NUL.
    EXPECT_EQ(platform::GetShortPathNameA(file.c_str(), buffer, platform::MAX_PATH), file.size());
    EXPECT_EQ(std::string(buffer), file);
    const std::string folder = Module("Some Folder");
    EXPECT_EQ(platform::GetShortPathNameA(folder.c_str(), buffer, platform::MAX_PATH),
              folder.size());
    EXPECT_EQ(std::string(buffer), folder);

    // Too small: the size needed with its NUL, the buffer untouched.
    std::memset(buffer, 'Z', sizeof buffer);
    const auto len = static_cast<DWORD>(file.size());
    // One character too small gives the length plus one and leaves the buffer untouched. A null
    // buffer with size 0 answers the same size query.
    EXPECT_EQ(platform::GetShortPathNameA(file.c_str(), buffer, len), len + 1);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(platform::GetShortPathNameA(file.c_str(), nullptr, 0), len + 1);

    // The same buffer for both, as Win32 allows.
    std::strcpy(buffer, file.c_str());
    // Input and output may be the same buffer.
    EXPECT_EQ(platform::GetShortPathNameA(buffer, buffer, platform::MAX_PATH), len);
    EXPECT_EQ(std::string(buffer), file);
}

TEST_F(FoldersTree, ShortPathOfAMissingPathFails) {
    char buffer[platform::MAX_PATH];
    std::memset(buffer, 'Z', sizeof buffer);
    for (const std::string& path :
         {Module("missing"), Module("missing/deeper"), std::string(), std::string("C:\\")}) {
        // A missing path, a path under a missing folder, an empty string and a bare drive path all
        // give 0.
        EXPECT_EQ(platform::GetShortPathNameA(path.c_str(), buffer, platform::MAX_PATH), 0u)
            << path;
    }
    EXPECT_EQ(platform::GetShortPathNameA(nullptr, buffer, platform::MAX_PATH), 0u);
    // A null path gives 0, and none of the failed calls wrote into the buffer.
    EXPECT_EQ(buffer[0], 'Z');
}

// ----------------------------------------------------- CreateFolder and trust

TEST_F(FoldersTree, CreateFolderMakesOneLevel) {
    EXPECT_TRUE(platform::CreateFolder(Module("a")));
    // Only one level is made: an existing folder or a missing parent fails, and the parent is not
    // created along the way.
    EXPECT_FALSE(platform::CreateFolder(Module("a")));  // exists already
    EXPECT_FALSE(platform::CreateFolder(Module("x/y")));
    EXPECT_FALSE(Exists("x"));
    EXPECT_FALSE(platform::CreateFolder(""));
    EXPECT_FALSE(platform::CreateFolder("Q:\\folder"));
}

TEST_F(FoldersTree, TrustDependsOnOwnerAndWhoElseMayWrite) {
    struct Case {
        const char* name;
        mode_t mode;
        bool trusted;
    };
    // The sticky bit makes a writable-by-all folder acceptable, and group write is accepted when
    // the group is the user's own.
    const Case cases[] = {
        {"own", 0755, true},
        {"private", 0700, true},
        {"world-writable", 0777, false},
        {"sticky-shared", 01777, true},  // like /tmp: others may write, but not take our files
        {"group-writable-own-group", 0775, true},
    };
    for (const Case& c : cases) {
        MakeDirs(c.name);
        ASSERT_EQ(chmod(Native(c.name).c_str(), c.mode), 0);
        EXPECT_EQ(platform::FolderIsTrusted(Module(c.name)), c.trusted) << c.name;
    }
    WriteFile("file", "x");
    // A file, a missing name and an empty string are never trusted folders.
    EXPECT_FALSE(platform::FolderIsTrusted(Module("file")));
    EXPECT_FALSE(platform::FolderIsTrusted(Module("missing")));
    EXPECT_FALSE(platform::FolderIsTrusted(""));
}

TEST_F(FoldersTree, FolderOfAnotherUserOrGroupIsNotTrusted) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give folders away";
    }
    MakeDirs("theirs");
    ASSERT_EQ(chown(Native("theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(Native("theirs").c_str(), 0755), 0);
    EXPECT_FALSE(platform::FolderIsTrusted(Module("theirs")));

    MakeDirs("their-group");
    // Owned by the user but with another group: trusted only once that group loses its write bit.
    ASSERT_EQ(chown(Native("their-group").c_str(), geteuid(), 65534), 0);
    ASSERT_EQ(chmod(Native("their-group").c_str(), 0775), 0);
    EXPECT_FALSE(platform::FolderIsTrusted(Module("their-group")));
    ASSERT_EQ(chmod(Native("their-group").c_str(), 0755), 0);
    EXPECT_TRUE(platform::FolderIsTrusted(Module("their-group")));
}

TEST_F(FoldersTree, LinkPlantedByAnotherUserIsNotFollowed) {
    MakeDirs("documents");
    fs::create_symlink(Native("documents"), Native("tmp/own-link"));
    // A link the user made to the user's own folder passes the trust check.
    EXPECT_TRUE(platform::FolderIsTrusted(Module("tmp/own-link")));
    // Even the user's own link is never emptied through: only the folder itself is.
    WriteFile("documents/photo.jpg", "keep");
    // FolderIsPrivate rejects the link even though its target is private, so DeleteFiles removes
    // nothing through it, with or without a trailing backslash.
    EXPECT_FALSE(platform::FolderIsPrivate(Module("tmp/own-link")));
    EXPECT_EQ(platform::DeleteFiles(Module("tmp/own-link") + "\\*.*"), 0);
    EXPECT_EQ(platform::DeleteFiles(Module("tmp/own-link\\") + "\\*.*"), 0);
    EXPECT_EQ(ReadFile("documents/photo.jpg"), "keep");
    EXPECT_TRUE(platform::FolderIsPrivate(Module("documents")));
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give a link away";
    }
    // Another user's link named like the program's temporary folder, pointing into ours.
    fs::create_symlink(Native("documents"), Native("tmp/VelorinMenu"));
    ASSERT_EQ(lchown(Native("tmp/VelorinMenu").c_str(), 65534, 65534), 0);
    WriteFile("documents/letter.txt", "keep");
    // A link owned by another user fails the trust check, so nothing it points at is deleted.
    EXPECT_FALSE(platform::FolderIsTrusted(Module("tmp/VelorinMenu")));
    EXPECT_EQ(platform::DeleteFiles(Module("tmp/VelorinMenu") + "\\*.*"), 0);
    EXPECT_EQ(ReadFile("documents/letter.txt"), "keep");
}

TEST_F(FoldersTree, TemporaryFolderOwnedByAnotherUserIsNotUsed) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give a folder away";
    }
    // Someone else made the program's folder in the shared temporary folder first.
    MakeDirs("tmp/VelorinMenu");
    WriteFile("tmp/VelorinMenu/their-file", "theirs");
    ASSERT_EQ(chown(Native("tmp/VelorinMenu").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(Native("tmp/VelorinMenu").c_str(), 0777), 0);
    const std::string folder = Module("tmp/VelorinMenu");

    // The folder already exists, so CreateFolder fails. Every write through the other user's
    // folder is refused as well.
    EXPECT_FALSE(platform::CreateFolder(folder));
    EXPECT_FALSE(platform::FolderIsTrusted(folder));
    platform::OutputFile out;
    EXPECT_FALSE(out.Create(folder + "\\_log"));
    EXPECT_FALSE(platform::ReplaceFileAtomically(folder + "\\_updates.dat", "data"));
    EXPECT_EQ(platform::DeleteFiles(folder + "\\*.*"), 0);
    // Listing still works there: only changes are refused.
    EXPECT_EQ(Sorted(platform::ListFolder(folder + "\\*.*")),
              std::vector<std::string>{"their-file"});
    EXPECT_EQ(ReadFile("tmp/VelorinMenu/their-file"), "theirs");
}

TEST_F(FoldersTree, UnwritableFolderRefusesEveryChange) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    // Root writes everywhere; another user may only read this folder.
    WriteFile("readonly/keep.txt", "keep");
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(Native("readonly").c_str(), 0755), 0);
    const std::string folder = Module("readonly");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(10);
        }
        platform::OutputFile out;
        int faults = 0;
        // Each unexpected success sets its own bit in the exit code, so the failing message tells
        // which operation was let through.
        faults += platform::CreateFolder(folder + "\\sub") ? 1 : 0;
        faults += out.Create(folder + "\\new.txt") ? 2 : 0;
        faults += platform::ReplaceFileAtomically(folder + "\\keep.txt", "lost") ? 4 : 0;
        faults += platform::DeleteFiles(folder + "\\*.*") != 0 ? 8 : 0;
        // Reading is still allowed: the listing must find exactly keep.txt.
        faults += platform::ListFolder(folder + "\\*.txt").size() != 1 ? 16 : 0;
        _exit(faults);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 folder, 2 file, 4 replace, 8 delete, 16 list";
    EXPECT_EQ(ReadFile("readonly/keep.txt"), "keep");
    // A single entry in the folder proves that none of the child's changes landed.
    EXPECT_EQ(std::distance(fs::directory_iterator(Native("readonly")), fs::directory_iterator()),
              1);
}

// -------------------------------------------------- ListFolder and DeleteFiles

class PatternTree : public FoldersTree {
  protected:
    void SetUp() override {
        FoldersTree::SetUp();
        // The names cover a literal '*', a leading dot, an upper-case extension, an extension with
        // extra letters and two dots.
        for (const char* name : {"a.lng", "b.lng", "Upper.LNG", "notes.txt", "x.lngx", "ab",
                                 "*star", "two.dots.lng", ".hidden.lng"}) {
            WriteFile(std::string("dir/") + name, name);
        }
        // A folder named like a match, a link to a file outside and a dangling link test which
        // kinds of entry count as files.
        MakeDirs("dir/folder.lng");
        WriteFile("outside.lng", "target");
        fs::create_symlink(Native("outside.lng"), Native("dir/link.lng"));
        fs::create_symlink(Native("missing"), Native("dir/broken.lng"));
    }
    std::string Dir() const { return Module("dir"); }
};

TEST_F(PatternTree, ListFolderMatchesRegularFilesOnly) {
    using V = std::vector<std::string>;
    const std::pair<std::string, V> cases[] = {
        {"*.lng", {".hidden.lng", "a.lng", "b.lng", "link.lng", "two.dots.lng"}},
        {"?.lng", {"a.lng", "b.lng"}},
        {"a*", {"a.lng", "ab"}},
        {"*.txt", {"notes.txt"}},
        {"*.LNG", {"Upper.LNG"}},  // names are case-sensitive here
        {"*star", {"*star"}},
        {"*",
         {"*star", ".hidden.lng", "Upper.LNG", "a.lng", "ab", "b.lng", "link.lng", "notes.txt",
          "two.dots.lng", "x.lngx"}},
        {"nothing*", {}},
    };
    for (const auto& [mask, names] : cases) {
        EXPECT_EQ(Sorted(platform::ListFolder(Dir() + "\\" + mask)), names) << mask;
    }
    // "*.*" matches the same names as "*", dotless names included.
    EXPECT_EQ(Sorted(platform::ListFolder(Dir() + "\\*.*")),
              Sorted(platform::ListFolder(Dir() + "\\*")));
    // A missing folder, a file used as a folder and a drive-letter path all list nothing.
    EXPECT_TRUE(platform::ListFolder(Module("missing") + "\\*.*").empty());
    EXPECT_TRUE(platform::ListFolder(Module("outside.lng") + "\\*").empty());
    EXPECT_TRUE(platform::ListFolder("Q:\\*.lng").empty());
}

TEST_F(PatternTree, DeleteFilesRemovesMatchingFilesOnly) {
    // Five names match: .hidden.lng, a.lng, b.lng, link.lng and two.dots.lng.
    EXPECT_EQ(platform::DeleteFiles(Dir() + "\\*.lng"), 5);
    EXPECT_FALSE(Exists("dir/a.lng"));
    EXPECT_FALSE(fs::is_symlink(Native("dir/link.lng")));
    EXPECT_EQ(ReadFile("outside.lng"), "target");  // the link went, not what it named
    EXPECT_TRUE(fs::is_directory(Native("dir/folder.lng")));
    EXPECT_TRUE(Exists("dir/Upper.LNG"));
    EXPECT_TRUE(Exists("dir/x.lngx"));
    // The second argument spares notes.txt. Of the five names left, that leaves *star, Upper.LNG,
    // ab and x.lngx, so 4 are deleted.
    EXPECT_EQ(platform::DeleteFiles(Dir() + "\\*.*", "notes.txt"), 4);
    EXPECT_EQ(platform::ListFolder(Dir() + "\\*.*"), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(platform::DeleteFiles(Dir() + "\\*.*"), 1);
    // With nothing left, the count is 0, as it is for a missing folder.
    EXPECT_EQ(platform::DeleteFiles(Dir() + "\\*.*"), 0);
    EXPECT_EQ(platform::DeleteFiles(Module("missing") + "\\*.*"), 0);
}

TEST_F(PatternTree, PatternWithoutFolderIsRelativeToTheWorkingFolder) {
    const fs::path old = fs::current_path();
    // The working folder is restored straight after the two calls, so later tests do not run
    // inside dir.
    fs::current_path(Native("dir"));
    const std::vector<std::string> listed = Sorted(platform::ListFolder("?.lng"));
    const int deleted = platform::DeleteFiles("?.lng");
    fs::current_path(old);
    EXPECT_EQ(listed, (std::vector<std::string>{"a.lng", "b.lng"}));
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(Exists("dir/a.lng"));
}

TEST_F(PatternTree, DeleteFilesLeavesAWorldWritableFolderAlone) {
    ASSERT_EQ(chmod(Native("dir").c_str(), 0777), 0);
    // DeleteFiles removes nothing from a world-writable folder.
    EXPECT_EQ(platform::DeleteFiles(Dir() + "\\*.*"), 0);
    EXPECT_TRUE(Exists("dir/a.lng"));
}

TEST_F(PatternTree, DeleteOneFile) {
    EXPECT_TRUE(platform::DeleteOneFile(Dir() + "\\a.lng"));
    EXPECT_FALSE(Exists("dir/a.lng"));
    // A file that is already gone counts as deleted.
    EXPECT_TRUE(platform::DeleteOneFile(Dir() + "\\a.lng"));  // gone already
    // A folder is refused and left in place, and an empty path fails.
    EXPECT_FALSE(platform::DeleteOneFile(Dir() + "\\folder.lng"));
    EXPECT_TRUE(fs::is_directory(Native("dir/folder.lng")));
    EXPECT_FALSE(platform::DeleteOneFile(""));
}
