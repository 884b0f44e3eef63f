// The program itself on a private X display, under the faults a user's machine brings: a
// maker's server that refuses, stays silent, trickles or breaks off while the program starts;
// a second start while the first is still held up; a sound server that is frozen; a disk
// that fills up while an update downloads; a settings folder that cannot be written at quit.
// Whatever happens, the emblem appears in bounded time, clicks work, and the program ends.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "internet/update_list.h"
#include "tests/internet/maker_server.h"
#include "tests/startup/startup_support.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/pulse_session.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"
#include "tools/publish_updates/update_list_writer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

XSession session;
MakerServer* server = nullptr;

// What the Internet calls give one request at most: the connect and the stall time-outs.
constexpr int kConnectSeconds = 10;
constexpr int kStallSeconds = 10;
// The requests of the start, without the install switch: the run ping and the update list.
constexpr int kRequestsAtStart = 2;
// The start's own work, on a loaded machine or in a sanitizer build: the emblem comes before
// any request, so this bounds its appearance whatever the server does.
constexpr int kStartSeconds = 10;
// The longest the start's requests may take when each waits out both of its time-outs.
constexpr int kRequestsBound = kRequestsAtStart * (kConnectSeconds + kStallSeconds) + kStartSeconds;

// The program's visible windows.
std::size_t MenuWindowCount() {
    std::size_t count = 0;
    FILE* out = popen("xdotool search --onlyvisible --classname VelorinMenu 2>/dev/null", "r");
    char line[64];
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        ++count;
    }
    if (out != nullptr) {
        pclose(out);
    }
    return count;
}

// The processes of the network helper beside the program.
int HelpersRunning() {
    const fs::path helper = fs::path(VM_MENU_BINARY).parent_path() / "velorinmenu-net";
    int count = 0;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(process.path() / "exe", error) == helper) {
            ++count;
        }
    }
    return count;
}

// Waits for a process started here to end; its exit status, or -1 when it ran on.
int Ended(pid_t& pid, int ms) {
    int status = -1;
    if (!Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms)) {
        return -1;
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class FaultX11Test : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed";
        server = new MakerServer;
        ASSERT_TRUE(server->Start()) << "the maker's test server did not start";
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        session.Stop();
    }
    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_NE(session.Dpy(), nullptr);
        server->SetBehaviour("");
        server->ClearRequests();
        server->Serve("/_updates.dat", UpdateListAt(10200));
        SuppressDbusLeakReports();
        // No sound server unless a test starts one: every sound is an immediate silence.
        SetEnv("PULSE_SERVER", "unix:" + Native("no-pulse"));
    }
    void TearDown() override {
        menu_.Stop();
        for (pid_t& pid : started_) {
            StopProgram(pid);
        }
        TempTreeTest::TearDown();
    }

    // Clicks the open panel's quit button; the program's exit status, -1 when it ran on.
    int Quit(platform::Point open) {
        int status = -1;
        if (!MenuOnX::ClickAt({open.x + 183 + 16, open.y + 10 + 16}) ||
            !menu_.Exited(status, 15000)) {
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    MenuOnX menu_{session};
    std::vector<pid_t> started_;  // started without MenuOnX
};

// ---------------------------------------------------------------- the maker's server

TEST_F(FaultX11Test, EmblemAppearsWithinTheTimeOutsWhateverTheServerDoes) {
    // The run ping's answer is served too, so that every request meets the fault.
    server->Serve("/_menu-run", std::string(2000, 'r'));
    const std::string list = UpdateListAt(10200);
    const struct {
        const char* what;
        std::string rules;  // the server's behaviour; empty: nothing listens at all
        bool listWhole;     // the update list arrives whole all the same
    } cases[] = {
        {"nothing listens", "", false},
        {"the tunnel is closed at once", "CONNECT refuse", false},
        {"every answer breaks off half-way", "* break", false},
        {"the tunnel is accepted and never answered", "CONNECT silent", false},
        // A slow server is waited for, not given up.
        {"every answer comes late and trickles", "* slow", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Native("tmp/VelorinMenu"));
        server->ClearRequests();
        if (c.rules.empty()) {
            SetEnv("https_proxy", MakerServer::RefusingProxy());
        } else {
            SetEnv("https_proxy", "http://127.0.0.1:" + std::to_string(server->Port()));
            server->SetBehaviour(c.rules);
        }
        const auto start = Clock::now();
        ASSERT_TRUE(menu_.Start({VM_MENU_BINARY}, (kStartSeconds + 5) * 1000)) << "no emblem";
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_TRUE(menu_.Running());
        if (!c.rules.empty()) {
            EXPECT_TRUE(
                Eventually([] { return !server->Requests().empty(); }, kRequestsBound * 1000))
                << "the server never saw the program";
        }
        if (c.listWhole) {
            EXPECT_TRUE(Eventually([&] { return ReadFile("tmp/VelorinMenu/_updates.dat") == list; },
                                   kRequestsBound * 1000));
        }
        menu_.Stop();
        std::printf("  %s: emblem after %.1f s\n", c.what, seconds);
    }
}

TEST_F(FaultX11Test, SecondStartWhileTheFirstIsHeldUpEndsAtOnce) {
    // The first start waits on its run ping, which the server never answers: its window is
    // there meanwhile.
    server->SetBehaviour("/_menu-run silent");
    ASSERT_TRUE(menu_.Start({VM_MENU_BINARY}, (kStartSeconds + 5) * 1000));
    ASSERT_TRUE(Eventually([] { return !GetPaths(*server).empty(); }, 20000));

    pid_t second = SpawnProgram({VM_MENU_BINARY});
    EXPECT_EQ(Ended(second, (kStallSeconds - 2) * 1000), 0) << "the second start ran on";
    StopProgram(second);
    EXPECT_EQ(MenuWindowCount(), 1u);
    EXPECT_EQ(GetPaths(*server), std::vector<std::string>{"/_menu-run"})
        << "the second start sent a request";

    // The first goes on to its update list once its ping is given up.
    EXPECT_TRUE(Eventually([] { return GetPaths(*server).size() == 2; }, kRequestsBound * 1000));
    EXPECT_TRUE(menu_.Running()) << "the first start ended";
    EXPECT_EQ(MenuWindowCount(), 1u);
    EXPECT_EQ(GetPaths(*server), (std::vector<std::string>{"/_menu-run", "/_updates.dat"}));
}

TEST_F(FaultX11Test, WhileARequestIsHeldUpTheWindowWorksAndAQuitEndsAtOnce) {
    // The setup of a listed update, for the case that holds up its download.
    const std::string setupName = SetupNameFor(ThisProductNumber(), "1.03.00");
    server->Serve("/_updates.dat", UpdateListAt(10300));
    server->Serve("/" + setupName, std::string(1000, 's'));
    server->Serve("/_menu-run", std::string(2000, 'r'));
    const platform::Point updateButton{199 + 3, 57 + 3};
    const struct {
        const char* what;
        std::string rules;
        const char* heldUp;  // the request under way at the quit; null: the setup's
    } cases[] = {
        {"the run ping is never answered", "/_menu-run silent", "/_menu-run"},
        {"the run ping trickles", "/_menu-run trickle", "/_menu-run"},
        {"the run ping never ends", "/_menu-run endless\n/_updates.dat silent", "/_updates.dat"},
        {"the update list trickles", "/_updates.dat trickle", "/_updates.dat"},
        {"the setup trickles", "/" + setupName + " trickle", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int helpers = HelpersRunning();
        server->ClearRequests();
        server->SetBehaviour(c.rules);
        // The emblem is mapped while the request is under way.
        ASSERT_TRUE(menu_.Start({VM_MENU_BINARY}, (kStartSeconds + 5) * 1000)) << "no emblem";
        const std::string heldUp = c.heldUp != nullptr ? c.heldUp : "/" + setupName;
        platform::Point open{};
        if (c.heldUp == nullptr) {
            // The list arrived, the button blinks: ask for the update.
            ASSERT_TRUE(Eventually([] { return GetPaths(*server).size() == 2; }, 20000));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ASSERT_TRUE(menu_.Open(open));
            ASSERT_TRUE(MenuOnX::ClickAt({open.x + updateButton.x, open.y + updateButton.y}));
        }
        ASSERT_TRUE(Eventually(
            [&] {
                const std::vector<std::string> paths = GetPaths(*server);
                return !paths.empty() && paths.back() == heldUp;
            },
            20000));
        // The window answers presses meanwhile: closing and opening the panel.
        if (c.heldUp == nullptr) {
            platform::Point closed{};
            // The panel's background between the contact caption and the banners.
            ASSERT_TRUE(MenuOnX::ClickAt({open.x + 100, open.y + 190}));
            ASSERT_TRUE(menu_.MovedFrom(open, closed)) << "the panel did not close";
        }
        ASSERT_TRUE(menu_.Open(open)) << "the panel did not open";
        // Nothing past a ping's limit reached the disk.
        if (Exists("tmp/VelorinMenu/_log")) {
            EXPECT_LE(fs::file_size(Native("tmp/VelorinMenu/_log")), 4096u);
        }
        EXPECT_EQ(GetPaths(*server).back(), heldUp) << "the request ended early";
        // The quit ends the process at once, downloads and all, and leaves no file behind.
        EXPECT_EQ(Quit(open), 0);
        EXPECT_TRUE(fs::is_empty(Native("tmp/VelorinMenu")));
        EXPECT_TRUE(Eventually([&] { return HelpersRunning() <= helpers; }, 5000))
            << "the network helper ran on";
        // A new start works at once: no lock is held.
        server->SetBehaviour("");
        ASSERT_TRUE(menu_.Start({VM_MENU_BINARY}, (kStartSeconds + 5) * 1000)) << "no new start";
        menu_.Stop();
    }
}

// ---------------------------------------------------------------- the sound server

TEST_F(FaultX11Test, FrozenSoundServerNeitherHangsNorCrashesTheProgram) {
    PulseSession pulse;
    ASSERT_TRUE(pulse.Start(Native("run"))) << "pulseaudio is needed";
    pulse.Daemon().Freeze();

    // Sounds are on by default: the greeting, the opening and the quit each meet the frozen
    // server.
    ASSERT_TRUE(menu_.Start({VM_MENU_BINARY}));
    platform::Point open{};
    ASSERT_TRUE(menu_.Open(open)) << "the emblem did not open";
    EXPECT_EQ(Quit(open), 0) << "the program did not end by its quit button";
    pulse.Daemon().Thaw();
}

// ---------------------------------------------------------------- the disk

TEST_F(FaultX11Test, DiskFullDuringAnUpdateLeavesNothingStartedAndTheProgramGoesOn) {
    // A stand-in installer that the desktop opens setups with keeps a copy of what it got.
    SetEnv("XDG_CONFIG_DIRS", Native("etc-xdg"));
    SetEnv("XDG_DATA_DIRS", Native("share"));
    WriteFile("share/mime/globs2",
              "50:application/x-ms-dos-executable:*.exe\n"
              "50:application/vnd.debian.binary-package:*.deb\n");
    WriteFile("bin/installer", "#!/bin/sh\ncat \"$1\" > '" + Native("installer.part") +
                                   "' && mv '" + Native("installer.part") + "' '" +
                                   Native("installer.rec") + "'\n");
    fs::permissions(Native("bin/installer"), fs::perms::owner_all);
    WriteFile(
        "share/applications/vm-installer.desktop",
        "[Desktop Entry]\nType=Application\nName=I\nExec=" + Native("bin/installer") + " %f\n");
    WriteFile("etc-xdg/mimeapps.list",
              "[Default Applications]\napplication/x-ms-dos-executable=vm-installer.desktop\n"
              "application/vnd.debian.binary-package=vm-installer.desktop\n");

    // A genuine, listed setup of 1 MiB; the disk has room for a quarter of it.
    constexpr std::uintmax_t kRoom = 256 * 1024;
    std::string setup(1 << 20, '\0');
    for (std::size_t i = 0; i < setup.size(); ++i) {
        setup[i] = static_cast<char>((i * 7919) >> 5);
    }
    WriteFile("setup.exe", setup);
    std::string digest;
    if (FILE* md5 = popen(("md5sum '" + Native("setup.exe") + "'").c_str(), "r")) {
        char hex[33] = {};
        if (std::fread(hex, 1, 32, md5) == 32) {
            digest = hex;
        }
        pclose(md5);
    }
    ASSERT_EQ(digest.size(), 32u);
    std::transform(digest.begin(), digest.end(), digest.begin(), ::toupper);
    const std::string setupName = SetupNameFor(ThisProductNumber(), "1.03.00");
    PublishedProduct update;
    update.Product = ThisProductNumber();
    update.Version = 10300;
    update.Size = static_cast<std::int32_t>(setup.size());
    update.Digest = digest;
    server->Serve("/_updates.dat", BuildUpdateList({update}));
    server->Serve("/" + setupName, setup);

    // Starts the program on the full disk and asks for the update: the download fills the
    // room and is read to its end, and the cut file is not started. Past the size limit a
    // write fails (EFBIG) as on a full disk (ENOSPC), instead of the process being killed.
    const std::string local = "tmp/VelorinMenu/" + setupName;
    const std::string limited =
        "trap '' XFSZ; ulimit -S -f " + std::to_string(kRoom / 512) + " && exec \"$0\"";
    const platform::Point updateButton{199 + 3, 57 + 3};
    const auto startAndFail = [&](platform::Point& open) {
        ASSERT_TRUE(menu_.Start({"sh", "-c", limited, VM_MENU_BINARY}));
        ASSERT_TRUE(menu_.Open(open));
        ASSERT_TRUE(MenuOnX::ClickAt({open.x + updateButton.x, open.y + updateButton.y}));
        EXPECT_TRUE(Eventually(
            [&] { return Exists(local) && fs::file_size(Native(local)) == kRoom; }, 20000));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_FALSE(Exists("installer.rec")) << "a half-written setup was started";
        EXPECT_TRUE(menu_.Running()) << "the program ended";
    };

    // The program goes on: its quit button still ends it, and the cut file goes with the
    // rest of the temporary folder; the small settings file still fits and is whole.
    platform::Point open{};
    startAndFail(open);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(Quit(open), 0);
    EXPECT_TRUE(fs::is_empty(Native("tmp/VelorinMenu")));
    const std::string settings = ReadFile("home/.config/VelorinMenu/VelorinMenu.cfg");
    EXPECT_TRUE(settings.starts_with("[Velorin Menu]\r\n") &&
                settings.ends_with("'-=- End -=-\r\n"))
        << settings;

    // Once there is room again, the same program fetches the whole setup and starts it.
    startAndFail(open);
    ASSERT_FALSE(HasFailure());
    rlimit room{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &room), 0);
    ASSERT_EQ(prlimit(menu_.Pid(), RLIMIT_FSIZE, &room, nullptr), 0);
    ASSERT_TRUE(MenuOnX::ClickAt({open.x + updateButton.x, open.y + updateButton.y}));
    ASSERT_TRUE(Eventually([&] { return Exists("installer.rec"); }, 20000));
    EXPECT_TRUE(ReadFile("installer.rec") == setup) << "the setup started is not the whole one";
    int status = -1;
    ASSERT_TRUE(menu_.Exited(status, 15000)) << "the program did not quit for the update";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---------------------------------------------------------------- the settings folder

TEST_F(FaultX11Test, SettingsThatCannotBeWrittenAtQuitDoNotKeepTheProgramFromEnding) {
    // Both stop root as well as any other user: no write lands in a folder or through a file.
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<void()> check;
    } cases[] = {
        {"a folder has the settings file's name",
         [&] { WriteFile("home/.config/VelorinMenu/VelorinMenu.cfg/kept", "kept"); },
         [&] {
             EXPECT_TRUE(fs::is_directory(Native("home/.config/VelorinMenu/VelorinMenu.cfg")));
             EXPECT_EQ(ReadFile("home/.config/VelorinMenu/VelorinMenu.cfg/kept"), "kept");
         }},
        {"a file has the settings folder's name",
         [&] { WriteFile("home/.config/VelorinMenu", "not a folder"); },
         [&] { EXPECT_EQ(ReadFile("home/.config/VelorinMenu"), "not a folder"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Native("home/.config/VelorinMenu"));
        c.make();
        ASSERT_TRUE(menu_.Start({VM_MENU_BINARY}));
        platform::Point open{};
        ASSERT_TRUE(menu_.Open(open));
        EXPECT_EQ(Quit(open), 0);
        c.check();
        EXPECT_TRUE(fs::is_empty(Native("tmp/VelorinMenu")));
    }
}

}  // namespace
