/*
 * Exercises the platform's buffered InputFile and OutputFile, and ReplaceFileAtomically, against
 * real files in the TempTreeTest fixture's tree. Paths for the code under test come from Module,
 * and paths for direct system calls come from Native. Reads are checked byte by byte and in blocks
 * across multiples of 65536 bytes, mixed with seeks. Writes are checked for order and for
 * reporting a file-size limit, inside a forked child. Create and replace must refuse links, fifos,
 * folders, missing parents and world-writable parents, and case-blind look-ups must apply only
 * inside a folder that passes the Wine prefix checks.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/temp_tree.h"
#include "tests/support/wine_text.h"

namespace fs = std::filesystem;

namespace {
// Bytes that differ from their neighbours, so a slip of the read position shows.
std::string Pattern(std::size_t size) {
    // Each byte is (i*7 + i/251) & 0xFF. The i/251 term keeps whole-period slips visible: byte 0
    // is 0, but byte 65536 is (0 + 261) & 0xFF = 5, and byte 256 is 1, not 0 again.
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return s;
}

mode_t ModeOf(const std::string& native) {
    struct stat st {};
    // Keeps the setuid, setgid and sticky bits as well as the permissions. A failed stat gives 0,
    // so a missing file never matches an expected mode. stat follows links.
    return stat(native.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace

// An empty subclass, so these tests get their own suite name on the shared temporary-tree fixture.
class FileIoTree : public TempTreeTest {};

// ----------------------------------------------------------------- InputFile

TEST_F(FileIoTree, InputFileOpensRegularFilesOnly) {
    WriteFile("file", "abc");
    MakeDirs("folder");
    ASSERT_EQ(mkfifo(Native("fifo").c_str(), 0600), 0);
    platform::InputFile in;
    EXPECT_FALSE(in.Open(Module("folder")));
    // Opening a fifo for reading can block until a writer appears, so this test would hang, not
    // fail, if Open did not refuse it up front.
    EXPECT_FALSE(in.Open(Module("fifo")));  // must not wait for a writer
    EXPECT_FALSE(in.Open(Module("missing")));
    EXPECT_FALSE(in.Open(""));
    // Every failed Open leaves the object closed. A closed InputFile reads nothing and reports
    // AtEnd, so read loops stop on it.
    EXPECT_FALSE(in.IsOpen());
    std::uint8_t b = 0;
    EXPECT_FALSE(in.ReadByte(b));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(platform::CanOpenForReading(Module("file")));
    EXPECT_FALSE(platform::CanOpenForReading(Module("fifo")));
    EXPECT_TRUE(platform::FolderExists(Module("folder")));
    EXPECT_FALSE(platform::FolderExists(Module("file")));
}

TEST_F(FileIoTree, ByteByByteAcrossBufferEdges) {
    // 3*65536 + 17 = 196625 bytes: three whole buffer lengths and a short tail, so the last refill
    // is partial.
    const std::string content = Pattern(3 * 65536 + 17);
    WriteFile("big", content);
    platform::InputFile in;
    ASSERT_TRUE(in.Open(Module("big")));
    EXPECT_EQ(in.Size(), content.size());
    std::string got;
    std::uint8_t b = 0;
    while (in.ReadByte(b)) {
        got += static_cast<char>(b);
    }
    EXPECT_EQ(got, content);
    EXPECT_EQ(in.Position(), content.size());
    EXPECT_TRUE(in.AtEnd());
    // Position equal to the size, AtEnd true and Failed false together tell a clean end from a
    // read error.
    EXPECT_FALSE(in.Failed());
}

TEST_F(FileIoTree, MixedReadsSeekAndPosition) {
    const std::string content = Pattern(300000);
    WriteFile("big", content);
    platform::InputFile in;
    ASSERT_TRUE(in.Open(Module("big")));
    std::uint8_t b = 0;
    std::string got;
    // Small reads, one straight into the caller's buffer, bytes again, a read past the end.
    for (std::size_t chunk : {3u, 1u, 70000u, 65536u, 5u, 200000u}) {
        std::string part(chunk, '\0');
        // Read returns the count it got, and resize trims the part to it. Trace: 3 + 1 byte
        // reaches 4, then 6, 70007, 135544 and 135550. The final 200000-byte request gets only
        // 164450 bytes, which reaches 300000, and the trailing ReadByte then fails.
        part.resize(in.Read(part.data(), chunk));
        got += part;
        ASSERT_EQ(in.Position(), got.size());
        if (in.ReadByte(b)) {
            got += static_cast<char>(b);
        }
    }
    EXPECT_EQ(got, content);
    // Reading at the end gives 0 bytes rather than an error.
    EXPECT_EQ(in.Read(&b, 1), 0u);

    // The seek lands one byte before a 65536 boundary, so the next two ReadByte calls straddle a
    // refill.
    ASSERT_TRUE(in.Seek(65535));
    EXPECT_EQ(in.Position(), 65535u);
    ASSERT_TRUE(in.ReadByte(b));
    EXPECT_EQ(b, static_cast<std::uint8_t>(content[65535]));
    ASSERT_TRUE(in.ReadByte(b));
    EXPECT_EQ(b, static_cast<std::uint8_t>(content[65536]));
    // Seeking to exactly the size is allowed and sets AtEnd. Seeking back to 0 clears it, and Seek
    // on a closed file fails.
    ASSERT_TRUE(in.Seek(content.size()));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(in.Seek(0));
    EXPECT_FALSE(in.AtEnd());
    in.Close();
    EXPECT_FALSE(in.IsOpen());
    EXPECT_FALSE(in.Seek(0));
}

TEST_F(FileIoTree, EmptyFile) {
    WriteFile("empty", "");
    platform::InputFile in;
    ASSERT_TRUE(in.Open(Module("empty")));
    // An empty file opens, is at its end at once, and is not a failure.
    EXPECT_EQ(in.Size(), 0u);
    EXPECT_TRUE(in.AtEnd());
    std::uint8_t b = 0;
    EXPECT_FALSE(in.ReadByte(b));
    EXPECT_FALSE(in.Failed());
}

// ---------------------------------------------------------------- OutputFile

TEST_F(FileIoTree, OutputFileCreatesOrEmpties) {
    WriteFile("out", "previous content that is longer");
    platform::OutputFile out;
    ASSERT_TRUE(out.Create(Module("out")));
    const std::string big = Pattern(200000);
    EXPECT_TRUE(out.Write("head"));
    // A 200000-byte block between two small writes checks that buffered and large writes come out
    // in call order.
    EXPECT_TRUE(out.Write(big.data(), big.size()));
    EXPECT_TRUE(out.Write("tail"));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(ReadFile("out"), "head" + big + "tail");
    // Close reports false once the file is already closed, and a Write after Close fails instead
    // of reopening.
    EXPECT_FALSE(out.Close());
    EXPECT_FALSE(out.Write("late"));
}

TEST_F(FileIoTree, OutputFileReportsAFullDisk) {
    // A file-size limit fails writes with EFBIG as a full disk fails them with ENOSPC. Both
    // a small buffered write and a large direct one must come back as a failure.
    for (const std::size_t size : {std::size_t{3000}, std::size_t{200000}}) {
        // The child alone takes the lowered limit and the ignored signal, so the test process
        // keeps writing normally.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
            // child.
            signal(SIGXFSZ, SIG_IGN);
            // The limit is 1000 bytes. Both the 3000-byte and the 200000-byte writes cross it.
            const rlimit limit{1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            platform::OutputFile out;
            if (!out.Create(Module("full"))) {
                _exit(2);
            }
            const std::string data = Pattern(size);
            const bool wrote = out.Write(data.data(), data.size());
            // A small buffered write may only fail when Close flushes, so success needs both Write
            // and Close.
            const bool closed = out.Close();
            // Exit 0 means the failure was reported, 1 means it was hidden, and 2 means Create
            // failed. _exit skips the test framework's exit handlers in the child.
            _exit(wrote && closed ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << size << " bytes reported as written";
    }
}

TEST_F(FileIoTree, OutputFileRefusesLinksFifosAndMissingFolders) {
    WriteFile("target", "keep");
    fs::create_symlink(Native("target"), Native("link"));
    ASSERT_EQ(mkfifo(Native("fifo").c_str(), 0600), 0);
    MakeDirs("folder");
    platform::OutputFile out;
    EXPECT_FALSE(out.Create(Module("link")));
    // Refusing the link must also leave its target untruncated.
    EXPECT_EQ(ReadFile("target"), "keep");
    EXPECT_FALSE(out.Create(Module("fifo")));  // must not wait for a reader
    EXPECT_FALSE(out.Create(Module("folder")));
    EXPECT_FALSE(out.Create(Module("missing/file")));
    EXPECT_FALSE(out.Create(""));
    EXPECT_FALSE(out.IsOpen());
}

TEST_F(FileIoTree, OutputFileRefusesAWorldWritableFolder) {
    MakeDirs("shared");
    ASSERT_EQ(chmod(Native("shared").c_str(), 0777), 0);
    platform::OutputFile out;
    EXPECT_FALSE(out.Create(Module("shared/file")));
    // No file may exist afterwards, so the parent check comes before anything is made.
    EXPECT_FALSE(Exists("shared/file"));
}

// ---------------------------------------------------- ReplaceFileAtomically

TEST_F(FileIoTree, ReplaceKeepsTheModeAndLeavesNothingBeside) {
    WriteFile("dir/settings.cfg", "old");
    ASSERT_EQ(chmod(Native("dir/settings.cfg").c_str(), 0640), 0);
    EXPECT_TRUE(platform::ReplaceFileAtomically(Module("dir/settings.cfg"), "new\r\n"));
    EXPECT_EQ(ReadFile("dir/settings.cfg"), "new\r\n");
    // Replacing an existing file keeps its 0640 mode instead of taking the umask default.
    EXPECT_EQ(ModeOf(Native("dir/settings.cfg")), 0640u);

    const mode_t old = umask(022);
    EXPECT_TRUE(platform::ReplaceFileAtomically(Module("dir/fresh.cfg"), ""));
    umask(old);
    EXPECT_TRUE(Exists("dir/fresh.cfg"));
    // A new file gets 0666 masked by umask 022, which is 0644. The umask is restored first so
    // later tests see the old one.
    EXPECT_EQ(ModeOf(Native("dir/fresh.cfg")), 0644u);
    // Exactly two entries, settings.cfg and fresh.cfg, show that no temporary file is left beside
    // them.
    EXPECT_EQ(std::distance(fs::directory_iterator(Native("dir")), fs::directory_iterator()), 2);
}

TEST_F(FileIoTree, ReplaceRefusesFoldersAndLinksNotAllTheUsersOwn) {
    WriteFile("dotfiles/settings.cfg", "old");
    MakeDirs("dir");
    // A link to nothing or to a folder, a folder, a missing folder: refused.
    MakeDirs("folder");
    fs::create_symlink(Native("missing"), Native("dangling"));
    fs::create_symlink(Native("folder"), Native("folder-link"));
    for (const char* name : {"dangling", "folder-link", "folder", "missing/file"}) {
        EXPECT_FALSE(platform::ReplaceFileAtomically(Module(name), "x")) << name;
    }
    // Refusing the missing-parent case must not create that parent.
    EXPECT_FALSE(Exists("missing"));
    EXPECT_TRUE(fs::is_directory(Native("folder")));
    EXPECT_FALSE(platform::ReplaceFileAtomically("", "x"));

    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give links and files away";
    }
    // Another user's link, and the user's own link to another user's file: neither written
    // nor followed.
    WriteFile("their-file", "theirs");
    // Only root may hand the file and the link to another user id.
    ASSERT_EQ(chown(Native("their-file").c_str(), 65534, 65534), 0);
    fs::create_symlink(Native("dotfiles/settings.cfg"), Native("dir/their-link"));
    // lchown changes the owner of the link itself, not the owner of its target.
    ASSERT_EQ(lchown(Native("dir/their-link").c_str(), 65534, 65534), 0);
    fs::create_symlink(Native("their-file"), Native("dir/link-to-theirs"));
    EXPECT_FALSE(platform::ReplaceFileAtomically(Module("dir/their-link"), "x"));
    EXPECT_FALSE(platform::ReplaceFileAtomically(Module("dir/link-to-theirs"), "x"));
    EXPECT_EQ(ReadFile("dotfiles/settings.cfg"), "old");
    EXPECT_EQ(ReadFile("their-file"), "theirs");
    EXPECT_TRUE(fs::is_symlink(Native("dir/their-link")));
    EXPECT_TRUE(fs::is_symlink(Native("dir/link-to-theirs")));
}

// ----------------------------------------------------------------- names inside Wine prefixes

// Wine matches names without regard to case, and so do look-ups inside a prefix the user has;
// everywhere else a name is what it is.
TEST_F(FileIoTree, NamesInsideAWinePrefixMatchWithoutRegardToCase) {
    // A WINEPREFIX from the real environment would change which folders count as a prefix.
    UnsetEnv("WINEPREFIX");  // the machine's own must not count
    MakeWinePrefix(Native("home/.wine"), {}, {});
    WriteFile("home/.wine/drive_c/Program Files/Stitch/app.exe", "MZ");
    // The same tree in a folder that fails the prefix checks (no registry header).
    WriteFile("fake/system.reg", "not Wine's\n");
    MakeDirs("fake/dosdevices");
    WriteFile("fake/drive_c/Program Files/Stitch/app.exe", "MZ");
    struct Case {
        const char* path;
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {"home/.wine/drive_c/Program Files/Stitch/app.exe", true, false},
        {"home/.wine/drive_c/PROGRAM FILES/stitch/APP.EXE", true, false},
        {"home/.wine/Drive_C/program files/STITCH", false, true},
        {"home/.wine/drive_c/program files/stitch/other.exe", false, false},
        {"HOME/.wine/drive_c/program files/stitch/app.exe", false, false},  // above the prefix
        {"fake/drive_c/program files/stitch/app.exe", false, false},
        {"fake/drive_c/Program Files/Stitch/app.exe", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::CanOpenForReading(Module(c.path)), c.file);
        EXPECT_EQ(platform::FolderExists(Module(c.path)), c.folder);
        platform::InputFile in;
        EXPECT_EQ(in.Open(Module(c.path)), c.file);
        if (c.file) {
            // The two-byte size confirms that the file found by a case-blind name is the one
            // written above.
            EXPECT_EQ(in.Size(), 2u);
        }
    }
}
