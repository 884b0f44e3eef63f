// A writer killed at any moment of its write never costs the user the previous file: the
// settings file and a registry hive are each rewritten over and over by a child process that
// is killed after a random delay, and after every kill the file is whole, either as it was
// before the write or as the write made it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "app/program_values.h"
#include "app/settings.h"
#include "platform/registry.h"
#include "tests/registry/hive_text.h"
#include "tests/support/temp_tree.h"

namespace {

using platform::HKEY;

// Starts a child that runs write(n) for n = 0, 1, 2, ... until it is killed.
pid_t StartWriter(const std::function<void(int)>& write) {
    const pid_t child = fork();
    if (child == 0) {
        for (int n = 0;; ++n) {
            write(n);
        }
    }
    return child;
}

class KilledWriterTest : public TempTreeTest {
  protected:
    static constexpr int kRounds = 100;

    // Kills a writer that alternates between two contents at random moments, and checks
    // after each kill that the file holds one of them entirely.
    void KillAtRandomMoments(const std::string& file, const std::function<void(int)>& write,
                             const std::string& first, const std::string& second) {
        // The kills are spread over about three writes' time, measured here, so that they
        // fall before, inside and between writes on a fast machine and a slow one alike.
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 4; ++n) {
            write(n);
        }
        const auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start) /
                              4;
        std::mt19937 random(20261213);
        std::uniform_int_distribution<long> delay(0, 3 * oneWrite.count() + 1000);
        int kills = 0, changed = 0;
        std::string before = ReadFile(file);
        for (int round = 0; round < kRounds; ++round) {
            const pid_t writer = StartWriter(write);
            ASSERT_GT(writer, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            kill(writer, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            kills += WIFSIGNALED(status) ? 1 : 0;
            const std::string now = ReadFile(file);
            ASSERT_TRUE(now == first || now == second)
                << "round " << round << ": the file holds " << now.size() << " bytes";
            changed += now != before ? 1 : 0;
            before = now;
        }
        EXPECT_EQ(kills, kRounds);
        // The kills fell both before and after completed writes, not always at one point.
        EXPECT_GT(changed, 0);
    }
};

TEST_F(KilledWriterTest, SettingsFileIsAlwaysWhole) {
    MakeDirs("settings");
    SettingsFolder = Module("settings");
    SettingsFile = Module("settings/VelorinMenu.cfg");
    // Two settings that differ in length, so that a torn write cannot pass for either.
    const SettingsRecord shortOne{false, false, "English", true, false, 0, 0};
    const SettingsRecord longOne{true, true, std::string(200, 'L'), false, true, 4, 34};
    Settings = longOne;
    WriteSettings();
    const std::string longText = ReadFile("settings/VelorinMenu.cfg");
    Settings = shortOne;
    WriteSettings();
    const std::string shortText = ReadFile("settings/VelorinMenu.cfg");
    ASSERT_NE(shortText, longText);

    KillAtRandomMoments(
        "settings/VelorinMenu.cfg",
        [&](int n) {
            Settings = n % 2 == 0 ? longOne : shortOne;
            WriteSettings();
        },
        shortText, longText);
    SetDefaultSettings();
    ReadSettings();
    EXPECT_TRUE(Settings.Language == "English" || Settings.Language == longOne.Language);
}

TEST_F(KilledWriterTest, RegistryHiveIsAlwaysWhole) {
    // A hive with a value of its own that every write must carry over, and a large value
    // that the writer changes, so that a write takes long enough to be cut.
    HiveText hive("HKEY_CURRENT_USER");
    hive.Key("Software\\Kept").Text("Name", "kept value");
    WriteFile(HiveFile("HKEY_CURRENT_USER"), hive.Str());
    const std::string big[2] = {std::string(30000, 'a'), std::string(20000, 'b')};
    const auto setBig = [&](int n) {
        HKEY key = nullptr;
        platform::DWORD disposition = 0;
        if (platform::RegCreateKeyExA(platform::HKEY_CURRENT_USER, "Software\\Changing", 0, nullptr,
                                      0, platform::KEY_ALL_ACCESS, nullptr, &key,
                                      &disposition) == platform::ERROR_SUCCESS) {
            const std::string& value = big[n % 2];
            platform::RegSetValueExA(key, "Big", 0, platform::REG_SZ,
                                     reinterpret_cast<const platform::BYTE*>(value.c_str()),
                                     static_cast<platform::DWORD>(value.size() + 1));
            platform::RegCloseKey(key);
        }
    };
    setBig(0);
    const std::string withA = ReadFile(HiveFile("HKEY_CURRENT_USER"));
    setBig(1);
    const std::string withB = ReadFile(HiveFile("HKEY_CURRENT_USER"));
    ASSERT_NE(withA, withB);
    ASSERT_NE(withA.find("kept value"), std::string::npos);

    KillAtRandomMoments(HiveFile("HKEY_CURRENT_USER"), setBig, withA, withB);

    // What the registry calls read back is the whole of one value and the kept one.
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
