// The Windows build updating itself, end to end under real Wine on a private X display: the
// build's own 1.02.00 setup installed silently in a prefix of the test's own that trusts the
// maker's test server; the server publishes 1.03.00 (the list written by publish_updates) as
// a setup that makensis builds from the project's script around a stand-in menu
// (tests/setup/menu_standin.cpp, which records how it was started). The running menu's update
// button blinks; a click downloads the setup over https, checks its digest, starts it and
// quits; the setup waits for the menu to end, installs 1.03.00 and starts it with /I. A setup
// changed after publishing is never started.
// Skipped until the Windows build in VM_WINDOWS_BUILD has made its setup.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "internet/internet.h"
#include "internet/update_list.h"
#include "misc/text_utils.h"
#include "tests/support/installed_windows_menu.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/x_session.h"

// Xlib last: its macros (None, Status, Bool) clash with other headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace fs = std::filesystem;

namespace {

const char kNewVersion[] = "1.03.00";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelorinMenu";

// The update button on the open panel, 6 by 6, and its colours while it blinks.
constexpr platform::Point kUpdateButton{199, 57};
constexpr unsigned long kRed = 0xFF0000, kBlack = 0x000000;
// The banner that the update label covers while it shows progress.
constexpr int kBannerX = 2, kBannerY = 302, kBannerWidth = 275, kBannerHeight = 50;

class UpdateLoopTest : public InstalledWindowsMenuTest {
  protected:
    void SetUp() override {
        InstalledWindowsMenuTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The new version's setup: the project's script with this build's data, its version
        // set to 1.03.00, around the stand-in.
        ASSERT_TRUE(BuildWindowsProgram(VM_SOURCE_DIR "/tests/setup/menu_standin.cpp",
                                        "standin/VelorinMenu.exe", {"-mwindows"}));
        std::string values = ReadFile(VM_SETUP_BUILD);
        const std::string version =
            "!define VM_VERSION \"" + FormatVersion(ProgramVersion) + "\"\n";
        const std::size_t at = values.find(version);
        ASSERT_NE(at, std::string::npos) << "no version in " << VM_SETUP_BUILD;
        values.replace(at, version.size(),
                       std::string("!define VM_VERSION \"") + kNewVersion + "\"\n");
        WriteFile("setup_build.nsh", values);
        newSetupName_ = SetupNameFor(WindowsProductNumber, kNewVersion);
        ASSERT_TRUE(BuildInstaller(VM_SOURCE_DIR "/packaging/windows/VelorinMenu.nsi",
                                   {"-DVM_BUILD=" + Native("setup_build.nsh"),
                                    "-DVM_EXE=" + Native("standin/VelorinMenu.exe"),
                                    "-DVM_OUTFILE=" + Native(newSetupName_)}));

        user_ = UserFolder();
        ASSERT_FALSE(user_.empty());
        installed_ = user_ + "/AppData/Local/Programs/VelorinMenu";
        installedExe_ = "C:\\users\\" + fs::path(user_).filename().string() +
                        "\\AppData\\Local\\Programs\\VelorinMenu\\VelorinMenu.exe";
    }
    void TearDown() override {
        menu_.Stop();
        InstalledWindowsMenuTest::TearDown();
    }

    // Publishes the new setup as the maker is told to: the ping files and the setup on the
    // server, then the tool writes the list from its size and digest.
    void Publish() {
        const std::string www = server_.Folder() + "/www";
        for (const char* ping : {"_menu-ins", "_menu-run"}) {
            server_.Serve(std::string("/") + ping, "");
        }
        server_.Serve("/" + newSetupName_, ReadFile(newSetupName_));
        WriteFile("PRODUCTS", "# product  version  setup\n4 " + std::string(kNewVersion) + " " +
                                  www + "/" + newSetupName_ + "\n");
        ASSERT_TRUE(RunProgram({VM_PUBLISH_UPDATES, Native("PRODUCTS"), www + "/_updates.dat"}))
            << "publish_updates failed";
    }

    // Installs this version silently; the menu the setup starts has fetched the list and its
    // panel is open, at `open`. The program's hand, the emblem's pointer, in hand_.
    void InstallAndOpen(platform::Point& open) {
        ASSERT_TRUE(RunProgram({"wine", setup_.string(), "/S"})) << "the setup failed";
        ASSERT_TRUE(menu_.Attach(60000)) << "the installed menu's emblem did not appear";
        ASSERT_TRUE(Eventually([&] { return Asked("/_updates.dat"); }, 30000))
            << "the menu did not fetch the update list";
        const platform::Point emblem = menu_.Closed();
        ASSERT_TRUE(PointAt({emblem.x + 27, emblem.y + 30}));
        hand_ = Pointer();
        ASSERT_TRUE(menu_.Open(open)) << "the panel did not open";
    }

    // The colours the update button shows over two seconds, in which it changes eight times
    // when it blinks; sampled once its first blink moment has come.
    std::map<unsigned long, int> ButtonColours(platform::Point open) const {
        const auto colour = [&] {
            const std::vector<unsigned long> pixel = Session().ScreenPixels(
                open.x + kUpdateButton.x + 3, open.y + kUpdateButton.y + 3, 1, 1);
            return pixel.empty() ? ~0ul : pixel[0];
        };
        std::map<unsigned long, int> seen;
        if (Eventually([&] { return colour() == kRed; }, 10000)) {
            for (int i = 0; i < 40; ++i) {
                ++seen[colour()];
                Sleep(50);
            }
        }
        return seen;
    }
    std::vector<unsigned long> Banner(platform::Point open) const {
        return Session().ScreenPixels(open.x + kBannerX, open.y + kBannerY, kBannerWidth,
                                      kBannerHeight);
    }
    // Moves the mouse there and lets the window under it show its pointer (Wine shows a
    // window's pointer anew when the mouse moves).
    static bool PointAt(platform::Point p) {
        const bool moved =
            RunProgram({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y)});
        Sleep(500);
        return moved;
    }
    // The pointer's picture as the X server shows it, its size first.
    std::vector<unsigned long> Pointer() const {
        XFixesCursorImage* cursor = XFixesGetCursorImage(Session().Dpy());
        if (cursor == nullptr) {
            return {};
        }
        std::vector<unsigned long> picture = {cursor->width, cursor->height};
        picture.insert(picture.end(), cursor->pixels,
                       cursor->pixels + std::size_t{cursor->width} * cursor->height);
        XFree(cursor);
        return picture;
    }
    static void Sleep(int ms) {
        Eventually([] { return false; }, ms);
    }

    // The window is there and mapped. Asked of a separate program: the window goes when
    // Wine's process ends, and Xlib ends a process that asks about a window that is gone.
    static bool Shown(unsigned long window) {
        const std::string command = "xwininfo -id " + std::to_string(window) + " 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        std::string text;
        char buffer[256];
        while (out != nullptr && std::fgets(buffer, sizeof buffer, out) != nullptr) {
            text += buffer;
        }
        if (out != nullptr) {
            pclose(out);
        }
        return text.find("Map State: IsViewable") != std::string::npos;
    }

    // A process of this test's prefix runs the downloaded setup.
    bool SetupRuns() const {
        const std::string prefix = "WINEPREFIX=" + Native("prefix");
        std::error_code error;
        for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
            const std::string command = ReadFile(process.path() / "cmdline");
            if (command.find(newSetupName_) == std::string::npos) {
                continue;
            }
            const std::string environment = ReadFile(process.path() / "environ");
            if (environment.find(std::string(1, '\0') + prefix + '\0') != std::string::npos ||
                environment.rfind(prefix + '\0', 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // Gives the new version's setup window the keyboard and presses a key there, as a user
    // goes through its pages.
    bool PressOnSetup(const std::string& key, int ms = 60000) const {
        // Its title, which later pages follow with a space.
        const std::vector<std::string> find = {
            "xdotool", "search", "--onlyvisible", "--name",
            std::string("^VelorinMenu ") + kNewVersion + " Setup"};
        if (!Eventually([&] { return RunProgram(find); }, ms)) {
            return false;
        }
        std::vector<std::string> activate = find;
        activate.insert(activate.end(), {"windowactivate", "--sync"});
        Sleep(500);  // the page's controls come after the window
        return RunProgram(activate) && RunProgram({"xdotool", "key", key});
    }

    // The menu asked the server for this path of the maker's host over https.
    bool Asked(const std::string& path) const {
        for (const RecordedRequest& r : server_.Requests()) {
            if (r.method == "GET" && r.scheme == "https" && r.host == MakerHost && r.path == path) {
                return true;
            }
        }
        return false;
    }

    // The stand-in's starts so far, one "path<TAB>arguments" line each.
    std::string Starts() const {
        return Exists(DriveC("menu-standin.rec")) ? ReadFile(DriveC("menu-standin.rec")) : "";
    }
    std::string Downloaded() const { return user_ + "/Temp/VelorinMenu/" + newSetupName_; }

    std::string newSetupName_;
    std::vector<unsigned long> hand_;
    std::string user_, installed_, installedExe_;
    MenuOnX menu_{Session()};
};

TEST_F(UpdateLoopTest, TheRunningMenuDownloadsVerifiesAndStartsTheNewSetupWhichInstallsIt) {
    Publish();
    platform::Point open{};
    InstallAndOpen(open);
    ASSERT_FALSE(HasFatalFailure());
    const std::string oldVersion = FormatVersion(ProgramVersion);

    // The update button blinks red and black.
    const std::map<unsigned long, int> colours = ButtonColours(open);
    EXPECT_GT(colours.count(kRed), 0u) << "never red";
    EXPECT_GT(colours.count(kBlack), 0u) << "never black";
    EXPECT_EQ(colours.size(), 2u);

    const unsigned long window = menu_.Window();
    ASSERT_TRUE(MenuOnX::ClickAt({open.x + kUpdateButton.x + 3, open.y + kUpdateButton.y + 3}));
    EXPECT_TRUE(Eventually([&] { return Asked("/" + newSetupName_); }, 30000))
        << "the setup was not downloaded";
    // The menu quits as through its quit button, writing its settings.
    EXPECT_TRUE(Eventually([&] { return !Shown(window); }, 30000)) << "the menu did not quit";
    EXPECT_TRUE(Eventually(
        [&] { return Exists(user_ + "/AppData/Roaming/VelorinMenu/VelorinMenu.cfg"); }, 30000));

    // The setup shows its pages, as the menu opens it for the user to go through: past its
    // welcome, it waits for the menu to be gone, installs the new menu where the old one was,
    // and on its last page starts it, once, with the install switch.
    ASSERT_TRUE(PressOnSetup("Return")) << "the setup did not show";
    ASSERT_TRUE(Eventually(
        [&] {
            return ReadFile(installed_ + "/VelorinMenu.exe") == ReadFile("standin/VelorinMenu.exe");
        },
        60000))
        << "the setup did not install";
    EXPECT_EQ(Starts(), "") << "the new menu was started before the setup's last page";
    // Its last page comes once the files are in: until then the key finds no button.
    for (int i = 0; i < 20 && Starts().empty(); ++i) {
        PressOnSetup("Return", 2000);
        Sleep(1000);
    }
    ASSERT_TRUE(Eventually([&] { return Starts() == installedExe_ + "\t/I\n"; }, 30000))
        << Starts();
    ASSERT_TRUE(WaitForWine());
    EXPECT_EQ(Starts(), installedExe_ + "\t/I\n");
    EXPECT_EQ(ReadFile(installed_ + "/VelorinMenu.exe"), ReadFile("standin/VelorinMenu.exe"));
    EXPECT_EQ(UserValue(kUninstallKey, "DisplayVersion"), kNewVersion);
    EXPECT_TRUE(Exists(installed_ + "/Languages/English.lng"));
    EXPECT_NE(ReadFile(user_ + "/AppData/Roaming/VelorinMenu/VelorinMenu.cfg")
                  .find("$Version=" + oldVersion + "\r\n"),
              std::string::npos);
}

TEST_F(UpdateLoopTest, ASetupChangedAfterPublishingIsDownloadedButNeverStarted) {
    Publish();
    // Rebuilt and uploaded without running the tool again: same size, other bytes.
    std::string changed = ReadFile(newSetupName_);
    for (std::size_t i = changed.size() / 2; i < changed.size() / 2 + 64; ++i) {
        changed[i] = static_cast<char>(changed[i] ^ 0x5A);
    }
    server_.Serve("/" + newSetupName_, changed);
    platform::Point open{};
    InstallAndOpen(open);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<unsigned long> banner = Banner(open);
    ASSERT_FALSE(banner.empty());
    const platform::Point button{open.x + kUpdateButton.x + 3, open.y + kUpdateButton.y + 3};
    ASSERT_TRUE(MenuOnX::ClickAt(button));
    ASSERT_TRUE(Eventually([&] { return Asked("/" + newSetupName_); }, 30000))
        << "the setup was not downloaded";
    ASSERT_TRUE(Eventually([&] { return ReadFile(Downloaded()) == changed; }, 30000))
        << "the download did not arrive whole";
    // Time enough for the digest and a start, had there been one. Started, the changed setup
    // would fail its own integrity check and wait with a message: its process is looked for.
    EXPECT_FALSE(Eventually([&] { return SetupRuns(); }, 5000)) << "the changed setup was started";
    EXPECT_EQ(Starts(), "");

    // The menu runs on with its panel as before the click: the label that showed the
    // download's progress is hidden again, and the update still waits.
    EXPECT_TRUE(Shown(menu_.Window())) << "the menu quit";
    EXPECT_EQ(Banner(open), banner) << "the update label is still shown";
    // The button's pointer is no longer the hourglass of the digest but the program's hand.
    ASSERT_TRUE(PointAt({button.x + 1, button.y}));
    ASSERT_FALSE(hand_.empty());
    EXPECT_EQ(Pointer(), hand_) << "the pointer was not given back";
    const std::map<unsigned long, int> colours = ButtonColours(open);
    EXPECT_GT(colours.count(kRed), 0u) << "never red";
    EXPECT_GT(colours.count(kBlack), 0u) << "never black";

    // Nothing was installed: the menu of this version is the installed one.
    ASSERT_TRUE(MenuOnX::ClickAt({open.x + 183 + 16, open.y + 10 + 16}));  // the quit button
    ASSERT_TRUE(Eventually([&] { return !Shown(menu_.Window()); }, 30000));
    ASSERT_TRUE(WaitForWine());
    EXPECT_EQ(Starts(), "");
    EXPECT_EQ(UserValue(kUninstallKey, "DisplayVersion"), FormatVersion(ProgramVersion));
    const std::string menu = ReadFile(installed_ + "/VelorinMenu.exe");
    EXPECT_FALSE(menu.empty());
    EXPECT_NE(menu, ReadFile("standin/VelorinMenu.exe"));
}

}  // namespace
