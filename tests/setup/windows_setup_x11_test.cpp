// The Windows setup (packaging/windows) under real Wine on a private X display, in a prefix of
// the test's own: built by makensis from the project's script and this build's data files
// around a stand-in menu (tests/setup/menu_standin.cpp), installed silently for the user
// without a prompt, waiting for a running menu, starting the installed one with /I (shown, by
// its finish page's run option), and removed whole by its uninstaller.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "app/settings.h"
#include "internet/update_list.h"
#include "misc/text_utils.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/wine_test.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

const char kInstallFolder[] = "AppData\\Local\\Programs\\VelorinMenu";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelorinMenu";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Windows notes that the user turned a Run value off in Task Manager.
const char kApprovedKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

class WindowsSetupTest : public WineTest {
  protected:
    void SetUp() override {
        WineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(MakePrefix()) << "wine could not make a prefix";
        ASSERT_TRUE(BuildWindowsProgram(VM_SOURCE_DIR "/tests/setup/menu_standin.cpp",
                                        "standin/VelorinMenu.exe", {"-mwindows"}));
        // The name the update list gives this version's setup.
        setupName_ = SetupNameFor(WindowsProductNumber, FormatVersion(ProgramVersion));
        ASSERT_TRUE(BuildSetup(setupName_));
        user_ = UserFolder();
        ASSERT_FALSE(user_.empty());
        // The user's folder as Windows programs name it.
        userWindows_ = "C:\\users\\" + fs::path(user_).filename().string();
        installed_ = user_ + "/AppData/Local/Programs/VelorinMenu";
        installedExe_ = userWindows_ + "\\" + kInstallFolder + "\\VelorinMenu.exe";
    }

    // The project's setup around the stand-in, with further "-DNAME=value" defines.
    bool BuildSetup(const std::string& name, const std::vector<std::string>& defines = {}) {
        std::vector<std::string> all = {"-DVM_BUILD=" VM_SETUP_BUILD,
                                        "-DVM_EXE=" + Native("standin/VelorinMenu.exe"),
                                        "-DVM_OUTFILE=" + Native(name)};
        all.insert(all.end(), defines.begin(), defines.end());
        return BuildInstaller(VM_SOURCE_DIR "/packaging/windows/VelorinMenu.nsi", all);
    }

    // The stand-in's starts so far, one "path<TAB>arguments" line each.
    std::string Starts() const {
        return Exists(DriveC("menu-standin.rec")) ? ReadFile(DriveC("menu-standin.rec")) : "";
    }
    std::string InstalledStart() const { return installedExe_ + "\t/I\n"; }

    // Brings the setup's window (its title, which later pages follow with a space) to the
    // front and presses the key there.
    static bool PressOnSetup(const std::string& key, int ms = 60000) {
        const std::vector<std::string> find = {
            "xdotool", "search", "--onlyvisible", "--name",
            "^VelorinMenu " + FormatVersion(ProgramVersion) + " Setup"};
        if (!Eventually([&] { return RunProgram(find); }, ms)) {
            return false;
        }
        std::vector<std::string> activate = find;
        activate.insert(activate.end(), {"windowactivate", "--sync"});
        // The page's controls come after the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return RunProgram(activate) && RunProgram({"xdotool", "key", key});
    }

    std::string setupName_;
    std::string user_, userWindows_, installed_, installedExe_;
};

TEST_F(WindowsSetupTest, InstallsForTheUserSilentlyAndItsUninstallerRemovesEverything) {
    ASSERT_TRUE(RunProgram({"wine", Native(setupName_), "/S"})) << "the setup failed";

    // The menu is started from where it was installed, with the install switch.
    EXPECT_TRUE(Eventually([&] { return Starts() == InstalledStart(); }, 30000)) << Starts();
    ASSERT_TRUE(WaitForWine());

    // The program, and beside it every language and sound the program ships, as shipped.
    EXPECT_EQ(ReadFile(installed_ + "/VelorinMenu.exe"), ReadFile("standin/VelorinMenu.exe"));
    EXPECT_TRUE(Exists(installed_ + "/Uninstall.exe"));
    int shipped = 0;
    for (const auto& [source, folder] :
         {std::pair{"lang/files", "Languages"}, std::pair{"assets/sounds", "Sounds"}}) {
        for (const fs::directory_entry& file :
             fs::directory_iterator(fs::path(VM_SOURCE_DIR) / source)) {
            const std::string name = file.path().filename().string();
            if (name == "CMakeLists.txt") {
                continue;
            }
            ++shipped;
            const std::string there = installed_ + "/" + folder + "/" + name;
            ASSERT_TRUE(Exists(there)) << there;
            EXPECT_EQ(ReadFile(there), ReadFile(file.path())) << there;
        }
    }
    EXPECT_EQ(shipped, 9);

    // Listed among the user's programs, with the program's own version and maker.
    const std::string folder = userWindows_ + "\\" + kInstallFolder;
    EXPECT_EQ(UserValue(kUninstallKey, "DisplayName"), "VelorinMenu");
    EXPECT_EQ(UserValue(kUninstallKey, "DisplayVersion"), FormatVersion(ProgramVersion));
    EXPECT_EQ(UserValue(kUninstallKey, "Publisher"), "VelorinMenu");
    EXPECT_EQ(UserValue(kUninstallKey, "InstallLocation"), folder);
    EXPECT_EQ(UserValue(kUninstallKey, "UninstallString"), "\"" + folder + "\\Uninstall.exe\"");
    EXPECT_EQ(UserValue(kUninstallKey, "QuietUninstallString"),
              "\"" + folder + "\\Uninstall.exe\" /S");
    // Nothing for all users: no administrator was asked for.
    EXPECT_EQ(ReadFile("prefix/system.reg").find("Uninstall\\\\VelorinMenu"), std::string::npos);

    // A Start-menu shortcut to the installed program.
    const std::string shortcut =
        user_ + "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VelorinMenu.lnk";
    ASSERT_TRUE(Exists(shortcut));
    EXPECT_NE(ReadFile(shortcut).find(installedExe_), std::string::npos);

    // The menu was set to start at logon, and then turned off in Task Manager; another
    // program's values are not ours. The menu's temporary folder, emptied when it quit.
    const std::string quoted = "\"" + installedExe_ + "\"";
    for (const char* key : {kRunKey, kApprovedKey}) {
        const bool approved = key == kApprovedKey;
        for (const std::string& name : {std::string("VelorinMenu"), std::string("Other")}) {
            const std::string data = approved          ? "030000000000000000000000"
                                     : name == "Other" ? "C:\\other.exe"
                                                       : quoted;
            ASSERT_TRUE(RunProgram({"wine", "reg", "add", std::string("HKCU\\") + key, "/v", name,
                                    "/t", approved ? "REG_BINARY" : "REG_SZ", "/d", data, "/f"}));
        }
    }
    // The user's temporary folder as the prefix's environment names it, in the user's folder.
    const std::optional<std::string> tempFolder = UserValue("Environment", "TEMP");
    ASSERT_TRUE(tempFolder && tempFolder->rfind(userWindows_ + "\\", 0) == 0);
    const std::string temp = user_ + "/" +
                             ReplaceAll("\\", "/", tempFolder->substr(userWindows_.size() + 1)) +
                             "/VelorinMenu";
    fs::create_directories(Native(temp));
    ASSERT_TRUE(WaitForWine());
    ASSERT_EQ(UserValue(kRunKey, "VelorinMenu"), quoted);
    ASSERT_NE(UserValue(kApprovedKey, "VelorinMenu"), std::nullopt);

    // The uninstaller returns at once and finishes from a copy of itself.
    ASSERT_TRUE(RunProgram({"wine", Native(installed_ + "/Uninstall.exe"), "/S"}));
    ASSERT_TRUE(WaitForWine());
    EXPECT_FALSE(fs::exists(Native(installed_))) << "the install folder is left";
    EXPECT_FALSE(Exists(shortcut));
    EXPECT_FALSE(UserKeyExists(kUninstallKey));
    EXPECT_EQ(UserValue(kRunKey, "VelorinMenu"), std::nullopt);
    EXPECT_EQ(UserValue(kRunKey, "Other"), "C:\\other.exe");
    EXPECT_EQ(UserValue(kApprovedKey, "VelorinMenu"), std::nullopt);
    EXPECT_NE(UserValue(kApprovedKey, "Other"), std::nullopt);
    EXPECT_FALSE(fs::exists(Native(temp))) << "the temporary folder is left";
    // The uninstaller never starts the menu.
    EXPECT_EQ(Starts(), InstalledStart());

    // Shown, the setup starts the menu by its finish page's run option, while its window is
    // still there: the user who clears the option gets no start.
    const pid_t shown = SpawnProgram({"wine", Native(setupName_)});
    ASSERT_GT(shown, 0);
    ASSERT_TRUE(PressOnSetup("Return")) << "the setup did not show";  // welcome
    ASSERT_TRUE(PressOnSetup("Return"));                              // folder: install
    ASSERT_TRUE(Eventually([&] { return Exists(installed_ + "/Uninstall.exe"); }, 60000))
        << "the setup did not install";
    std::this_thread::sleep_for(std::chrono::seconds(3));  // its last page comes after the files
    ASSERT_TRUE(PressOnSetup("alt+r"));
    ASSERT_TRUE(PressOnSetup("Return"));
    int status = -1;
    ASSERT_TRUE(Eventually([&] { return waitpid(shown, &status, WNOHANG) == shown; }, 30000))
        << "the setup did not end";
    ASSERT_TRUE(WaitForWine());
    EXPECT_EQ(Starts(), InstalledStart());
}

TEST_F(WindowsSetupTest, AnUpdateWaitsForTheRunningMenuThenInstallsAndStartsIt) {
    // Installed, and the menu it started keeps running.
    WriteFile(DriveC("menu-standin.hold"), "");
    ASSERT_TRUE(RunProgram({"wine", Native(setupName_), "/S"})) << "the setup failed";
    ASSERT_TRUE(Eventually([&] { return Starts() == InstalledStart(); }, 30000)) << Starts();

    // The update's setup, as the menu starts it before it quits.
    pid_t setup = SpawnProgram({"wine", Native(setupName_), "/S"});
    ASSERT_GT(setup, 0);
    // Left to itself, a silent setup is done in a few seconds: this one waits.
    EXPECT_FALSE(Eventually([&] { return Starts() != InstalledStart(); }, 8000)) << Starts();
    EXPECT_EQ(waitpid(setup, nullptr, WNOHANG), 0) << "the setup did not wait";

    // The menu quits: the setup goes on, and starts the new menu with the install switch.
    fs::remove(Native(DriveC("menu-standin.hold")));
    EXPECT_TRUE(Eventually([&] { return Starts() == InstalledStart() + InstalledStart(); }, 60000))
        << Starts();
    int status = -1;
    ASSERT_EQ(waitpid(setup, &status, 0), setup);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(Exists(installed_ + "/Languages/English.lng"));
}

TEST_F(WindowsSetupTest, ASilentSetupGivesUpOnAMenuThatDoesNotEndAndInstallsNothing) {
    WriteFile(DriveC("menu-standin.hold"), "");
    pid_t menu = SpawnProgram({"wine", Native("standin/VelorinMenu.exe")});
    ASSERT_GT(menu, 0);
    ASSERT_TRUE(Eventually([&] { return !Starts().empty(); }, 30000));
    const std::string running = Starts();

    // Its wait (a minute as shipped, ten seconds here), then it ends with an error instead of
    // replacing a running menu.
    ASSERT_TRUE(BuildSetup("quick-setup.exe", {"-DVM_WAIT_SILENT=100"}));
    pid_t setup = SpawnProgram({"wine", Native("quick-setup.exe"), "/S"});
    ASSERT_GT(setup, 0);
    int status = -1;
    const bool ended = Eventually([&] { return waitpid(setup, &status, WNOHANG) == setup; }, 60000);
    fs::remove(Native(DriveC("menu-standin.hold")));
    waitpid(menu, nullptr, 0);
    ASSERT_TRUE(ended) << "the setup waits for ever";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    ASSERT_TRUE(WaitForWine());
    EXPECT_FALSE(fs::exists(Native(installed_)));
    EXPECT_FALSE(UserKeyExists(kUninstallKey));
    EXPECT_EQ(Starts(), running);
}

}  // namespace
