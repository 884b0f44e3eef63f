#include "digest/file_digest.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/program_values.h"
#include "lang/load_language.h"
#include "platform/progress_label.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kLimit = std::uint64_t{1} << 29;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#ifndef _WIN32  // md5sum, sparse files and /proc: the POSIX tests below
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// md5sum's digests of the given files, in capitals, by file path; one process for all.
std::map<std::string, std::string> Md5sumOf(const std::vector<std::string>& paths) {
    std::string command = "md5sum";
    for (const auto& p : paths) {
        command += " '" + p + "'";
    }
    std::map<std::string, std::string> result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (text.size() > 34 && text.back() == '\n') {
            result[text.substr(34, text.size() - 35)] = Upper(text.substr(0, 32));
        }
    }
    pclose(pipe);
    return result;
}

#endif

// Bytes that vary from position to position and take every value, 0 and 0x80 included.
std::string PatternBytes(std::size_t length, std::uint32_t seed) {
    std::string bytes(length, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

#ifndef _WIN32
// A file of the given length that takes no disk space beyond the bytes written into it.
void MakeSparse(const std::string& native, std::uint64_t length,
                const std::vector<std::pair<std::uint64_t, std::string>>& writes = {}) {
    const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(length)), 0);
    for (const auto& [offset, bytes] : writes) {
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    }
    close(fd);
}

// Read position of the descriptor this process holds open on the file, or -1.
std::int64_t OpenFilePosition(const std::string& native) {
    std::error_code error;
    const fs::path target = fs::canonical(native, error);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) == target) {
            std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
            std::string key;
            std::int64_t value = 0;
            while (info >> key >> value) {
                if (key == "pos:") {
                    return value;
                }
            }
        }
    }
    return -1;
}

#endif

// Records what the digest writes into it, in order ("T:" text, "R" repaint), with the time
// of each call.
class RecordingLabel : public platform::ProgressLabel {
  public:
    void SetText(const std::string& text) override {
        events.push_back("T:" + text);
        textTimes.push_back(Now());
        if (onText) {
            onText(text);
        }
    }
    void Repaint() override {
        events.push_back("R");
        repaintTimes.push_back(Now());
    }
    std::vector<std::string> events;
    std::vector<double> textTimes;
    std::vector<double> repaintTimes;
    std::function<void(const std::string&)> onText;
};

class FileDigestTest : public TempTreeTest {
  protected:
    // Message 9 in a language file of the tree, loaded as start-up does.
    void LoadProgressLanguage() {
        WriteFile("Languages/English.lng", "0009\r\nChecked %1 of 100\r\n0010\r\n");
        LanguagesFolder = Module("Languages");
        LoadLanguage();
    }
    void AttachLabel() {
        DigestProgressLabel = &label_;
        DigestProgressMessage = 9;
    }
    RecordingLabel label_;
};

TEST_F(FileDigestTest, RfcTestSuite) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    int n = 0;
    for (const auto& [text, digest] : cases) {
        const std::string name = "rfc" + std::to_string(n++) + ".txt";
        WriteFile(name, text);
        EXPECT_EQ(FileDigest(Module(name)), digest) << '"' << text << '"';
    }
}

// Every length up to 300 crosses the padding edges (55/56, 63/64/65, 119/120, 128 ...);
// the larger ones cross the boundaries of the reads of the file.
#ifndef _WIN32  // md5sum, pipes, links, users, sparse files, /proc
TEST_F(FileDigestTest, AgreesWithMd5sumOnEveryLength) {
    std::vector<std::uint64_t> lengths;
    for (std::uint64_t n = 0; n <= 300; ++n) {
        lengths.push_back(n);
    }
    for (std::uint64_t base : {65536u, 262144u, 1048576u}) {
        for (std::uint64_t delta : {0, 1, 55, 56, 63, 64, 65}) {
            lengths.push_back(base - 1);
            lengths.push_back(base + delta);
        }
    }
    lengths.push_back(3 * 262144 + 119);
    std::vector<std::string> natives;
    for (std::uint64_t n : lengths) {
        const std::string name = "len" + std::to_string(n) + ".bin";
        WriteFile(name, PatternBytes(n, static_cast<std::uint32_t>(n)));
        natives.push_back(Native(name));
    }
    const auto expected = Md5sumOf(natives);
    ASSERT_EQ(expected.size(), std::set<std::string>(natives.begin(), natives.end()).size());
    for (std::uint64_t n : lengths) {
        const std::string name = "len" + std::to_string(n) + ".bin";
        EXPECT_EQ(FileDigest(Module(name)), expected.at(Native(name))) << n << " bytes";
    }
}
#endif

#ifndef _WIN32  // md5sum, pipes, links, users, sparse files, /proc
TEST_F(FileDigestTest, WhatCannotBeOpenedGivesEmptyTextAndNoProgress) {
    LoadProgressLanguage();
    AttachLabel();
    WriteFile("data.bin", PatternBytes(5000, 7));
    MakeDirs("folder");
    ASSERT_EQ(mkfifo(Native("pipe").c_str(), 0644), 0);
    fs::create_symlink("loop2", Native("loop1"));
    fs::create_symlink("loop1", Native("loop2"));
    fs::create_symlink("nowhere.bin", Native("dangling"));
    const std::string cases[] = {
        "missing.bin",  // does not exist
        "folder",       // a folder, not a file
        "pipe",         // a FIFO without a writer: must neither block nor count as a file
        "loop1",        // a link that never resolves
        "dangling",     // a link to nothing
        "data.bin/x",   // a path through a file
        "",             // the tree itself, named with a trailing separator
    };
    for (const auto& name : cases) {
        EXPECT_EQ(FileDigest(Module(name)), "") << name;
    }
    EXPECT_EQ(FileDigest(""), "");
    EXPECT_TRUE(label_.events.empty());
}
#endif

// Root reads any file whatever its mode, so the mode is tested as an ordinary user: in a
// child process that gives up root before it digests.
#ifndef _WIN32  // md5sum, pipes, links, users, sparse files, /proc
TEST_F(FileDigestTest, FileWithoutReadPermissionGivesEmptyText) {
    WriteFile("locked.bin", "secret");
    WriteFile("open.bin", "abc");
    fs::permissions(Native("locked.bin"), fs::perms::none);
    fs::permissions(Native("open.bin"), fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(Root(), fs::perms::owner_all | fs::perms::others_exec);
    const std::string locked = Module("locked.bin");
    const std::string open = Module("open.bin");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(10);
        }
        const bool lockedEmpty = FileDigest(locked).empty();
        const bool openRead = FileDigest(open) == "900150983CD24FB0D6963F7D28E17F72";
        _exit((lockedEmpty ? 0 : 1) | (openRead ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "an unreadable file was digested";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "a readable file beside it was refused";
    EXPECT_NE(WEXITSTATUS(status), 10) << "could not give up root";
}
#endif

// The size is judged as a whole 64-bit length: 2^32 + 5 must not pass as a 5-byte file.
#ifndef _WIN32  // md5sum, pipes, links, users, sparse files, /proc
TEST_F(FileDigestTest, FilesOf2To29BytesOrMoreAreRefused) {
    LoadProgressLanguage();
    AttachLabel();
    for (std::uint64_t length :
         {kLimit, kLimit + 1, kLimit + 64, std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 5}) {
        MakeSparse(Native("big.bin"), length, {{0, "abcde"}});
        EXPECT_EQ(FileDigest(Module("big.bin")), "") << length;
    }
    EXPECT_TRUE(label_.events.empty());
}
#endif

TEST_F(FileDigestTest, QuickDigestLeavesTheLabelAlone) {
    LoadProgressLanguage();
    AttachLabel();
    WriteFile("empty.bin", "");
    WriteFile("small.bin", PatternBytes(200000, 3));
    EXPECT_EQ(FileDigest(Module("empty.bin")), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(FileDigest(Module("small.bin")).size(), 32u);
    EXPECT_TRUE(label_.events.empty());
}

// The largest file that may be digested: 2^29 - 1 bytes, sparse, with bytes of its own at
// the start, in the middle and at the very end. It takes longer than half a second, so
// progress texts arrive; each must carry 100 * (bytes read + 1) / length, checked against
// the read position of the open file at that moment.
#ifndef _WIN32  // md5sum, pipes, links, users, sparse files, /proc
TEST_F(FileDigestTest, LargestFileIsDigestedWithProgressTexts) {
    LoadProgressLanguage();
    AttachLabel();
    const std::uint64_t length = kLimit - 1;
    const std::string native = Native("largest.bin");
    MakeSparse(native, length,
               {{0, PatternBytes(1000, 1)},
                {length / 2 - 17, PatternBytes(4096, 2)},
                {length - 100, PatternBytes(100, 3)}});

    std::vector<std::int64_t> positions;
    label_.onText = [&](const std::string&) { positions.push_back(OpenFilePosition(native)); };
    const double start = Now();
    const std::string digest = FileDigest(Module("largest.bin"));
    const double elapsed = Now() - start;

    EXPECT_EQ(digest, Md5sumOf({native})[native]);

    // A digest that ran well past half a second must have shown its progress.
    if (elapsed > 0.7) {
        EXPECT_FALSE(label_.textTimes.empty()) << elapsed << " s without a progress text";
    }
    for (std::size_t i = 0; i < label_.textTimes.size(); ++i) {
        ASSERT_EQ(label_.events.at(2 * i + 1), "R") << "every text is repainted at once";
        const std::string& event = label_.events[2 * i];
        ASSERT_EQ(event.rfind("T:Checked ", 0), 0u) << event;
        const std::string number = event.substr(10, event.size() - 10 - 7);
        ASSERT_EQ(event.substr(event.size() - 7), " of 100") << event;
        ASSERT_FALSE(number.empty());
        ASSERT_TRUE(std::all_of(number.begin(), number.end(), ::isdigit)) << event;
        const std::int64_t percent = std::stoll(number);

        // The digest has taken in no more than was read, and reads run at most 1 MiB ahead.
        const std::int64_t pos = positions[i];
        ASSERT_GT(pos, 0);
        const auto len = static_cast<std::int64_t>(length);
        EXPECT_LE(percent, 100 * (pos + 1) / len) << event;
        EXPECT_GE(percent, 100 * std::max<std::int64_t>(pos - (1 << 20) + 1, 0) / len) << event;

        // At most one text per half second, counted from the start and then from each text.
        const double previous = i == 0 ? start : label_.repaintTimes[i - 1];
        EXPECT_GT(label_.textTimes[i] - previous, 0.5) << "text " << i;
    }
    EXPECT_EQ(label_.events.size(), 2 * label_.textTimes.size());
}
#endif

// A file that shrinks while it is digested ends the reading early: that is a failure, not
// the digest of fewer bytes.
#ifndef _WIN32  // md5sum, pipes, links, users, sparse files, /proc
TEST_F(FileDigestTest, FileCutShortMidwayGivesEmptyText) {
    LoadProgressLanguage();
    AttachLabel();
    const std::string native = Native("shrinking.bin");
    MakeSparse(native, kLimit - 1, {{0, "x"}});
    bool cut = false;
    label_.onText = [&](const std::string&) {
        if (!cut) {
            cut = truncate(native.c_str(), 1000) == 0;
        }
    };
    const std::string digest = FileDigest(Module("shrinking.bin"));
    if (!cut) {
        GTEST_SKIP() << "the digest finished before its first progress text";
    }
    EXPECT_EQ(digest, "");
}
#endif

}  // namespace
