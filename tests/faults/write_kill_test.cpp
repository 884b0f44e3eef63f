// A writer killed at any moment of its write never costs the user the previous file. The
// settings file and a registry hive are written by child processes that are killed at every
// system call of one write in turn, and at random moments while they write over and over;
// after every kill the file is whole, either as it was before or as the write made it.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/program_values.h"
#include "app/settings.h"
#include "platform/registry.h"
#include "tests/support/hive_text.h"
#include "tests/support/temp_tree.h"

namespace {

using platform::HKEY;

// One kind of file and the program's own way of writing it: write(0) and write(1) give the
// two contents `text[0]` and `text[1]`, which differ in length, so that a torn write cannot
// pass for either.
struct Writer {
    const char* what;
    std::string file;  // relative to the tree
    std::function<void(int)> write;
    std::string text[2];
};

// Runs write in a child that is traced from its start and killed at its stop-th system-call
// stop (each call stops on its way in and on its way out), unless the write ends first.
enum class Traced { Killed, Ended, NotPermitted };
Traced KillAtStop(const std::function<void()>& write, int stop) {
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(99);
        }
        raise(SIGSTOP);
        write();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
        return Traced::NotPermitted;
    }
    for (int n = 0; n < stop; ++n) {
        ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            return Traced::Ended;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return Traced::Killed;
}

// Writes in a child of its own, so that this process's memory stays as it was: every traced
// child then starts from the same state and makes the same calls in the same order.
bool WriteInAChild(const Writer& w, int n) {
    const pid_t child = fork();
    if (child == 0) {
        w.write(n);
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class KilledWriterTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        MakeDirs("settings");
        SettingsFolder = Module("settings");
        SettingsFile = Module("settings/VelorinMenu.cfg");
        // A hive with a value of its own that every write must carry over, and a large value
        // that the writer changes.
        HiveText hive("HKEY_CURRENT_USER");
        hive.Key("Software\\Kept").Text("Name", "kept value");
        WriteFile(HiveFile("HKEY_CURRENT_USER"), hive.Str());
    }

    std::vector<Writer> Writers() {
        static const SettingsRecord settings[2] = {
            {true, true, std::string(200, 'L'), false, true, 4, 34},
            {false, false, "English", true, false, 0, 0}};
        static const std::string big[2] = {std::string(30000, 'a'), std::string(20000, 'b')};
        std::vector<Writer> writers{
            {"settings file",
             "settings/VelorinMenu.cfg",
             [](int n) {
                 Settings = settings[n % 2];
                 WriteSettings();
             },
             {}},
            {"registry hive",
             HiveFile("HKEY_CURRENT_USER"),
             [](int n) {
                 HKEY key = nullptr;
                 platform::DWORD disposition = 0;
                 if (platform::RegCreateKeyExA(platform::HKEY_CURRENT_USER, "Software\\Changing", 0,
                                               nullptr, 0, platform::KEY_ALL_ACCESS, nullptr, &key,
                                               &disposition) == platform::ERROR_SUCCESS) {
                     const std::string& value = big[n % 2];
                     platform::RegSetValueExA(
                         key, "Big", 0, platform::REG_SZ,
                         reinterpret_cast<const platform::BYTE*>(value.c_str()),
                         static_cast<platform::DWORD>(value.size() + 1));
                     platform::RegCloseKey(key);
                 }
             },
             {}}};
        for (Writer& w : writers) {
            for (int n = 0; n < 2; ++n) {
                w.write(n);
                w.text[n] = ReadFile(w.file);
            }
            EXPECT_NE(w.text[0], w.text[1]) << w.what;
        }
        EXPECT_NE(writers[1].text[0].find("kept value"), std::string::npos);
        return writers;
    }
};

TEST_F(KilledWriterTest, KilledAtEverySystemCallOfAWrite) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        // Before the write takes effect the previous file is there whole, after it the new
        // one, and never anything between. (Where the change falls is not the same stop in
        // every run: memory allocation makes calls of its own now and then.)
        int before = 0, after = 0;
        int stop = 0;
        for (;; ++stop) {
            ASSERT_TRUE(WriteInAChild(w, 0));
            const Traced traced = KillAtStop([&] { w.write(1); }, stop);
            if (traced == Traced::NotPermitted) {
                GTEST_SKIP() << "this system does not let a process trace its child";
            }
            if (traced == Traced::Ended) {
                break;
            }
            const std::string now = ReadFile(w.file);
            ASSERT_TRUE(now == w.text[0] || now == w.text[1])
                << "killed at stop " << stop << ", the file holds " << now.size() << " bytes";
            (now == w.text[0] ? before : after) += 1;
        }
        EXPECT_GT(before, 0);
        EXPECT_GT(after, 0);
        EXPECT_GT(stop, 10) << "the write was never traced";
        EXPECT_EQ(ReadFile(w.file), w.text[1]);
        // The writes killed after making their new file left it behind; the last, complete
        // write removed every one of them.
        const std::filesystem::path file = Native(w.file);
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            EXPECT_NE(entry.path().filename().string().rfind(file.filename().string() + ".new-", 0),
                      0u)
                << entry.path();
        }
    }
}

TEST_F(KilledWriterTest, KilledAtRandomMomentsWhileWritingOverAndOver) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        // The kills are spread over about three writes' time, measured here, so that they
        // fall before, inside and between writes on a fast machine and a slow one alike.
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 4; ++n) {
            w.write(n);
        }
        const auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start) /
                              4;
        std::mt19937 random(20261213);
        std::uniform_int_distribution<long> delay(0, 3 * oneWrite.count() + 1000);
        constexpr int kRounds = 50;
        int kills = 0, changed = 0;
        std::string before = ReadFile(w.file);
        for (int round = 0; round < kRounds; ++round) {
            // The delay counts from the child's first completed write: starting a child and
            // its first write can take far longer than the writes after it (a sanitizer
            // build's fork, pages copied on first touch), and the kills would then never get
            // past that first write. It writes the text the file does not hold, then keeps
            // alternating.
            const int first = before == w.text[0] ? 1 : 0;
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t writer = fork();
            if (writer == 0) {
                close(ready[0]);
                w.write(first);
                const char go = 1;
                if (write(ready[1], &go, 1) != 1) {
                    _exit(1);
                }
                for (int n = first + 1;; ++n) {
                    w.write(n);
                }
            }
            ASSERT_GT(writer, 0);
            close(ready[1]);
            char go = 0;
            const bool started = read(ready[0], &go, 1) == 1;
            close(ready[0]);
            ASSERT_TRUE(started);
            before = w.text[first];
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            kill(writer, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            kills += WIFSIGNALED(status) ? 1 : 0;
            const std::string now = ReadFile(w.file);
            ASSERT_TRUE(now == w.text[0] || now == w.text[1])
                << "round " << round << ": the file holds " << now.size() << " bytes";
            changed += now != before ? 1 : 0;
            before = now;
        }
        EXPECT_EQ(kills, kRounds);
        // In some rounds further writes were completed before the kill, so the kills did not
        // all fall at one point.
        EXPECT_GT(changed, 0);
    }
    // What the calls read back is what they wrote.
    SetDefaultSettings();
    ReadSettings();
    EXPECT_TRUE(Settings.Language == "English" || Settings.Language == std::string(200, 'L'));
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, "Software\\Kept", 0,
                                      platform::KEY_READ, &key),
              platform::ERROR_SUCCESS);
    char kept[64] = {};
    platform::DWORD size = sizeof kept;
    EXPECT_EQ(platform::RegQueryValueExA(key, "Name", nullptr, nullptr,
                                         reinterpret_cast<platform::BYTE*>(kept), &size),
              platform::ERROR_SUCCESS);
    EXPECT_STREQ(kept, "kept value");
    platform::RegCloseKey(key);
}

}  // namespace
