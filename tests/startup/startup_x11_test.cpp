// The program itself, started as a user starts it, on an X server with a window manager, in a
// fresh account, with the maker's server reached through the proxy variables: where and how
// it first appears, its pings, its greeting, a second start, portable mode, the update signal
// and a language chosen in the list.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "misc/text_utils.h"
#include "tests/internet/maker_server.h"
#include "tests/sound/pulse_fixture.h"
#include "tests/startup/startup_support.h"
#include "tests/support/temp_tree.h"
#include "tests/support/wine_text.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

XSession session;
std::unique_ptr<MakerServer> server;

// The closed emblem and the open panel, in pixels.
constexpr int kEmblemWidth = 68, kEmblemHeight = 75;
constexpr int kPanelWidth = 289, kPanelHeight = 447;

// A window's place on the screen, and the size of the outline cut from it.
struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

std::string Output(const std::vector<std::string>& args) {
    std::string command;
    for (const std::string& a : args) {
        command += "'" + a + "' ";
    }
    command += "2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

int Field(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size());
}

bool Exited(pid_t pid, int ms, int* status = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int s = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &s, WNOHANG) == pid) {
            if (status != nullptr) {
                *status = s;
            }
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The network helper beside the program, and how many of it run now.
const std::string kHelper = (fs::path(VM_MENU_BINARY).parent_path() / "velorinmenu-net").string();
int HelpersRunning() {
    int count = 0;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(process.path() / "exe", error) == kHelper) {
            ++count;
        }
    }
    return count;
}

class StartupX11Test : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed";
        server = std::make_unique<MakerServer>();
        ASSERT_TRUE(server->Start()) << "the maker's test server did not start";
    }
    static void TearDownTestSuite() {
        server.reset();
        session.Stop();
    }
    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_NE(session.Dpy(), nullptr);
        server->SetBehaviour("");
        server->ClearRequests();
        // No update listed unless a test serves one.
        server->Serve("/_updates.dat", UpdateListAt(10200));
        SuppressDbusLeakReports();
        // Quiet: the sound server is not what these tests are about.
        setenv("PULSE_SERVER", ("unix:" + Native("run/no-sound-server")).c_str(), 1);
    }
    void TearDown() override {
        for (pid_t& pid : started_) {
            StopProgram(pid);
        }
        unsetenv("PULSE_SERVER");
        TempTreeTest::TearDown();
    }

    pid_t Start(const std::vector<std::string>& args = {},
                const std::string& binary = VM_MENU_BINARY) {
        std::vector<std::string> argv{binary};
        argv.insert(argv.end(), args.begin(), args.end());
        started_.push_back(SpawnProgram(argv));
        return started_.back();
    }
    void Forget(pid_t pid) {
        for (pid_t& p : started_) {
            if (p == pid) {
                p = -1;
            }
        }
    }

    // The program's one visible window, once it is shown.
    static std::string WaitForWindow(int ms = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            const std::string ids =
                Output({"xdotool", "search", "--onlyvisible", "--classname", "VelorinMenu"});
            if (!ids.empty()) {
                return ids.substr(0, ids.find('\n'));
            }
            Sleep(50);
        }
        return {};
    }
    static Geometry Place(const std::string& window) {
        const std::string info = Output({"xwininfo", "-shape", "-id", window});
        // "Window shape extents:  WxH+X+Y": the outline within the window.
        const std::size_t at = info.find("Window shape extents:");
        int w = 0, h = 0, x = 0, y = 0;
        if (at != std::string::npos) {
            std::sscanf(info.c_str() + at, "Window shape extents: %dx%d+%d+%d", &w, &h, &x, &y);
        }
        if (x + w > kPanelWidth || y + h > kPanelHeight) {
            return {};
        }
        // The emblem and the panel are cut from pictures of those sizes: a wider outline is
        // the panel's.
        const bool open = w > kEmblemWidth;
        return {Field(info, "Absolute upper-left X:"), Field(info, "Absolute upper-left Y:"),
                open ? kPanelWidth : kEmblemWidth, open ? kPanelHeight : kEmblemHeight};
    }
    // Waits until the window shows the shape wanted (the toggle moves and re-cuts it).
    static Geometry WaitForSize(const std::string& window, int width, int height) {
        Geometry g;
        for (int i = 0; i < 100; ++i) {
            g = Place(window);
            if (g.width == width && g.height == height) {
                break;
            }
            Sleep(50);
        }
        return g;
    }
    static void Click(int x, int y) {
        // Not "--sync": it waits for a motion, and the pointer may already be there.
        Output({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
        Sleep(100);
        PaceClicks();
        Output({"xdotool", "click", "1"});
    }
    // The closed window's emblem: opens the panel.
    static Geometry Open(const std::string& window) {
        const Geometry closed = Place(window);
        Click(closed.x + closed.width - 40, closed.y + 30);
        return WaitForSize(window, kPanelWidth, kPanelHeight);
    }
    // The screen's pixel, as 0xRRGGBB.
    static unsigned long Pixel(int x, int y) {
        const std::vector<unsigned long> pixel = session.ScreenPixels(x, y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFF : pixel[0];
    }
    static std::vector<std::string> WaitForGets(std::size_t count) {
        for (int i = 0; i < 200 && GetPaths(*server).size() < count; ++i) {
            Sleep(50);
        }
        return GetPaths(*server);
    }
    void WriteSettings(const std::string& relative, const std::string& extra = "") const {
        WriteFile(relative,
                  "[Velorin Menu]\r\n$Version=1.02.00\r\n$AutoUpd=NO\r\n$AutoRun=NO\r\n"
                  "'-=- Options -=-\r\nLanguage=\"English\"\r\nPlaySnds=NO\r\n"
                  "WinOnTop=NO\r\nSkinMode=0\r\n" +
                      extra + "'-=- End -=-\r\n");
    }
    // A copy of the program with its languages and sounds, in the tree's folder "app".
    std::string PortableCopy() const {
        const fs::path from = fs::path(VM_MENU_BINARY).parent_path();
        MakeDirs("app");
        fs::copy_file(VM_MENU_BINARY, Native("app/VelorinMenu"));
        fs::copy(from / "Languages", Native("app/Languages"), fs::copy_options::recursive);
        fs::copy(from / "Sounds", Native("app/Sounds"), fs::copy_options::recursive);
        return Native("app/VelorinMenu");
    }
    // Opens the panel and clicks the quit button; true once the program has ended by it.
    bool QuitByButton(pid_t pid, const std::string& window) {
        const Geometry panel = Open(window);
        if (panel.width != kPanelWidth) {
            return false;
        }
        Click(panel.x + 183 + 16, panel.y + 10 + 16);
        int status = -1;
        const bool ended = Exited(pid, 10000, &status);
        if (ended) {
            Forget(pid);
        }
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::vector<pid_t> started_;
};

TEST_F(StartupX11Test, StartsClosedAtItsPlaceWithThePointerOnTheEmblemThenSendsTheRunPing) {
    // Middle of the screen's height, at the left: 16 * 1 + 2.
    WriteSettings("home/.config/VelorinMenu/VelorinMenu.cfg", "Position=18\r\n");
    Start();
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    const Geometry g = WaitForSize(window, kEmblemWidth, kEmblemHeight);
    EXPECT_EQ(g.width, kEmblemWidth) << "the window starts as the closed emblem";
    EXPECT_EQ(g.height, kEmblemHeight);
    // 150 twips (10 pixels) from the left edge, centred in the 768 pixels' height.
    EXPECT_EQ(g.x, 10);
    EXPECT_NEAR(g.y, (768 - kEmblemHeight) / 2, 1);

    const std::string mouse = Output({"xdotool", "getmouselocation", "--shell"});
    EXPECT_EQ(Field(mouse, "X="), g.x + kEmblemWidth - 40);
    EXPECT_EQ(Field(mouse, "Y="), g.y + 30);

    // No argument: the run ping alone, then the update list, both as "VelorinMenu".
    const std::vector<std::string> gets = WaitForGets(2);
    EXPECT_EQ(gets, (std::vector<std::string>{"/_menu-run", "/_updates.dat"}));
    for (const RecordedRequest& r : server->Requests()) {
        if (r.method == "GET") {
            EXPECT_EQ(r.agent, "VelorinMenu");
            EXPECT_EQ(r.scheme, "https");
            EXPECT_EQ(r.host, "www.velorinmenu.com");
        }
    }
    // The folders of a fresh account, and the run ping's answer kept in the log.
    for (int i = 0; i < 100 && !Exists("tmp/VelorinMenu/_updates.dat"); ++i) {
        Sleep(50);
    }
    EXPECT_TRUE(Exists("tmp/VelorinMenu/_log"));
    EXPECT_TRUE(Exists("tmp/VelorinMenu/_updates.dat"));
}

TEST_F(StartupX11Test, OnlyTheInstallSwitchSendsTheInstallPingFirst) {
    const struct {
        std::string argument;
        bool install;
    } cases[] = {{"/I", true}, {"/i", true}, {"\"/I\"", true}, {"/Ix", false}, {"/", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        server->ClearRequests();
        const pid_t pid = Start({c.argument});
        ASSERT_FALSE(WaitForWindow().empty());
        std::vector<std::string> expected{"/_menu-run", "/_updates.dat"};
        if (c.install) {
            expected.insert(expected.begin(), "/_menu-ins");
        }
        EXPECT_EQ(WaitForGets(expected.size()), expected);
        StopProgram(started_.back());
        Forget(pid);
    }
}

TEST_F(StartupX11Test, ASecondStartEndsAtOnceWithoutPingOrFile) {
    const char cfg[] = "home/.config/VelorinMenu/VelorinMenu.cfg";
    WriteSettings(cfg, "Position=0\r\n");
    Start();
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(WaitForGets(2).size(), 2u);
    const std::string before = ReadFile(cfg);
    struct stat was {};
    ASSERT_EQ(stat(Native(cfg).c_str(), &was), 0);
    fs::remove(Native("tmp/VelorinMenu/_log"));

    int status = -1;
    const pid_t second = Start({"/I"});
    ASSERT_TRUE(Exited(second, 10000, &status)) << "the second start ran on";
    Forget(second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Sleep(300);
    EXPECT_EQ(GetPaths(*server).size(), 2u) << "the second start sent a request";
    EXPECT_FALSE(Exists("tmp/VelorinMenu/_log"));
    struct stat now {};
    ASSERT_EQ(stat(Native(cfg).c_str(), &now), 0);
    EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(cfg), before);
    EXPECT_EQ(Output({"xdotool", "search", "--onlyvisible", "--classname", "VelorinMenu"}),
              window + "\n");
}

TEST_F(StartupX11Test, TheMenuLoadsNoNetworkLibraryItsHelperEndsWithIt) {
    const int before = HelpersRunning();
    const pid_t pid = Start();
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(WaitForGets(2).size(), 2u);
    for (int i = 0; i < 100 && !Exists("tmp/VelorinMenu/_updates.dat"); ++i) {
        Sleep(50);
    }
    // The requests were made, by the helper: neither curl nor the TLS stack is in the menu.
    std::ifstream mapsFile("/proc/" + std::to_string(pid) + "/maps");
    const std::string maps{std::istreambuf_iterator<char>(mapsFile), {}};
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.find("libcurl"), std::string::npos);
    EXPECT_EQ(maps.find("libssl"), std::string::npos);
    EXPECT_GT(HelpersRunning(), before);
    // Quitting leaves no helper behind.
    ASSERT_TRUE(QuitByButton(pid, window));
    for (int i = 0; i < 100 && HelpersRunning() > before; ++i) {
        Sleep(50);
    }
    EXPECT_EQ(HelpersRunning(), before);
}

TEST_F(StartupX11Test, TheClosedMenuLoadsNoImageDecoderItDoesNotUse) {
    const pid_t pid = Start();
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(WaitForGets(2).size(), 2u);
    // Its pictures are bitmaps, read by Qt's own decoder: asking every image plugin about
    // them would load JPEG and GIF decoders before the window could appear.
    std::ifstream mapsFile("/proc/" + std::to_string(pid) + "/maps");
    const std::string maps{std::istreambuf_iterator<char>(mapsFile), {}};
    ASSERT_FALSE(maps.empty());
    for (const char* library : {"libqjpeg", "libjpeg", "libqgif"}) {
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
    }
    ASSERT_TRUE(QuitByButton(pid, window));
}

TEST_F(StartupX11Test, WithoutItsNetworkHelperTheMenuWorksWithoutNetwork) {
    const std::string binary = PortableCopy();  // the program without the helper beside it
    const pid_t pid = Start({}, binary);
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(QuitByButton(pid, window));
    EXPECT_TRUE(GetPaths(*server).empty());
}

TEST_F(StartupX11Test, PortableModeKeepsTheSettingsBesideTheProgram) {
    const std::string binary = PortableCopy();
    WriteFile("app/VelorinMenu.$$$", "");
    WriteSettings("app/VelorinMenu.cfg", "Position=1\r\n");
    const pid_t pid = Start({}, binary);
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    // Read from beside the program: top, centred.
    const Geometry g = WaitForSize(window, kEmblemWidth, kEmblemHeight);
    EXPECT_NEAR(g.x, (1024 - kEmblemWidth) / 2, 1);
    EXPECT_EQ(g.y, 10);
    fs::remove(Native("app/VelorinMenu.cfg"));

    ASSERT_TRUE(QuitByButton(pid, window));
    const std::string written = ReadFile("app/VelorinMenu.cfg");
    EXPECT_NE(written.find("Position=1\r\n"), std::string::npos) << written;
    EXPECT_FALSE(Exists("home/.config/VelorinMenu/VelorinMenu.cfg"));
    // The temporary folder is the system's in either mode, and quitting empties it.
    EXPECT_TRUE(Exists("tmp/VelorinMenu"));
    EXPECT_FALSE(Exists("tmp/VelorinMenu/_log"));
}

TEST_F(StartupX11Test, AListedUpdateMakesTheUpdateButtonBlink) {
    // The update button's centre on the panel: (199, 57), 6 by 6.
    auto colours = [this](bool update, const std::string& behaviour = "") {
        server->Serve("/_updates.dat", UpdateListAt(update ? 10300 : 10200));
        server->SetBehaviour(behaviour);
        server->ClearRequests();
        const pid_t pid = Start();
        const std::string window = WaitForWindow();
        // A list that comes late is applied when it has arrived.
        WaitForGets(2);
        if (!behaviour.empty()) {
            for (int i = 0; i < 200 && !Exists("tmp/VelorinMenu/_updates.dat"); ++i) {
                Sleep(50);
            }
            Sleep(300);
        }
        std::map<unsigned long, int> seen;
        const Geometry panel = window.empty() ? Geometry{} : Open(window);
        if (panel.width == kPanelWidth) {
            // The panel has its size before it is drawn: wait for the quit button's face, where
            // the bare screen is black, so that no sample catches the screen behind it.
            for (int i = 0; i < 60 && Pixel(panel.x + 199, panel.y + 26) == 0; ++i) {
                Sleep(50);
            }
            // Two seconds cover eight changes of 250 ms each.
            for (int i = 0; i < 40; ++i) {
                ++seen[Pixel(panel.x + 202, panel.y + 60)];
                Sleep(50);
            }
        }
        StopProgram(started_.back());
        Forget(pid);
        return seen;
    };
    const std::map<unsigned long, int> blinking = colours(true);
    EXPECT_GT(blinking.count(0xFF0000), 0u) << "never red";
    EXPECT_GT(blinking.count(0x000000), 0u) << "never black";
    EXPECT_EQ(blinking.size(), 2u);

    // The list arrives long after the emblem: the button blinks all the same.
    const std::map<unsigned long, int> late = colours(true, "/_updates.dat slow");
    EXPECT_GT(late.count(0xFF0000), 0u) << "never red";
    EXPECT_GT(late.count(0x000000), 0u) << "never black";
    EXPECT_EQ(late.size(), 2u);

    const std::map<unsigned long, int> steady = colours(false);
    EXPECT_EQ(steady, (std::map<unsigned long, int>{{0x008000, 40}})) << "green, not blinking";
}

TEST_F(StartupX11Test, ALanguageChosenInTheListChangesTheTextsAtOnce) {
    const char cfg[] = "home/.config/VelorinMenu/VelorinMenu.cfg";
    WriteSettings(cfg, "Position=0\r\n");
    const pid_t pid = Start();
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    const Geometry panel = Open(window);
    ASSERT_EQ(panel.width, kPanelWidth);
    Sleep(200);
    // A screenshot of the two printed captions: the contact button's at (5, 150), 175 by 32,
    // and the text banner's at (2, 302), 275 by 50.
    auto captions = [&panel]() {
        std::vector<unsigned long> pixels =
            session.ScreenPixels(panel.x + 5, panel.y + 150, 175, 32);
        const std::vector<unsigned long> banner =
            session.ScreenPixels(panel.x + 2, panel.y + 302, 275, 50);
        return std::make_pair(pixels, banner);
    };
    const auto english = captions();
    ASSERT_FALSE(english.first.empty());

    // The first entry of the sorted list (at 10, 368): " Deutsch", before " English".
    Click(panel.x + 30, panel.y + 368 + 5);
    auto chosen = english;
    for (int i = 0; i < 40; ++i) {
        Sleep(50);
        chosen = captions();
        if (chosen.first != english.first && chosen.second != english.second) {
            break;
        }
    }
    EXPECT_NE(chosen.first, english.first) << "the contact caption kept its text";
    EXPECT_NE(chosen.second, english.second) << "the banner's caption kept its text";

    // The panel is still open; its quit button writes the language chosen.
    Click(panel.x + 183 + 16, panel.y + 10 + 16);
    int status = -1;
    ASSERT_TRUE(Exited(pid, 10000, &status));
    Forget(pid);
    EXPECT_NE(ReadFile(cfg).find("Language=\"Deutsch\"\r\n"), std::string::npos) << ReadFile(cfg);
}

TEST_F(StartupX11Test, ShownItGreetsWithSoundTwoOnlyWhenSoundsAreOn) {
    PulseDaemon daemon;
    ASSERT_TRUE(daemon.Start(Native("run"))) << "pulseaudio did not start";
    setenv("PULSE_SERVER", daemon.Server().c_str(), 1);
    const char cfg[] = "home/.config/VelorinMenu/VelorinMenu.cfg";
    for (const bool sounds : {true, false}) {
        SCOPED_TRACE(sounds);
        WriteSettings(cfg, "Position=0\r\n");
        if (sounds) {
            WriteFile(cfg, ReplaceAll("PlaySnds=NO", "PlaySnds=YES", ReadFile(cfg)));
        }
        MonitorRecorder recorder;
        ASSERT_TRUE(recorder.Start(daemon.Server(), Native("monitor.raw")));
        const pid_t pid = Start();
        ASSERT_FALSE(WaitForWindow().empty());
        Sleep(800);
        const Heard heard = MonitorRecorder::Find(recorder.Stop());
        StopProgram(started_.back());
        Forget(pid);
        EXPECT_EQ(heard.any, sounds);
        if (sounds) {
            // Sound 2 lasts 0.34 s; the start-up's own toggle adds nothing to it.
            EXPECT_NEAR(heard.Span(), 0.34, 0.06);
        }
    }
}

TEST_F(StartupX11Test, WithoutTheSavedLanguageInTheListStartUpGoesOnAndKeepsTheSetting) {
    // A Languages folder with no English (the list's only entry is " Zulu"), then an empty one.
    const std::string binary = PortableCopy();
    WriteFile("app/VelorinMenu.$$$", "");
    fs::rename(Native("app/Languages/English.lng"), Native("app/Languages/Zulu.lng"));
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        if (empty) {
            fs::remove_all(Native("app/Languages"));
            MakeDirs("app/Languages");
        }
        WriteSettings("app/VelorinMenu.cfg", "Position=0\r\n");
        const pid_t pid = Start({}, binary);
        const std::string window = WaitForWindow();
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(WaitForSize(window, kEmblemWidth, kEmblemHeight).width, kEmblemWidth);
        ASSERT_TRUE(QuitByButton(pid, window));
        const std::string written = ReadFile("app/VelorinMenu.cfg");
        EXPECT_NE(written.find("Language=\"English\"\r\n"), std::string::npos) << written;
    }
}

}  // namespace

// A program installed under Wine while the menu runs: Wine saves the prefix's registry a while
// later, by renaming a new file over the old one. The next time the panel opens, its button
// shows the program as installed; a panel opened with nothing changed shows what it showed.
TEST_F(StartupX11Test, AProgramInstalledWhileTheMenuRunsShowsWhenThePanelOpensAgain) {
    WriteSettings("home/.config/VelorinMenu/VelorinMenu.cfg");
    SetEnv("WINEPREFIX", Native("prefix"));
    MakeWinePrefix(Native("prefix"), WineBody(), WineBody());
    Start();
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    WaitForSize(window, kEmblemWidth, kEmblemHeight);
    // WinStitch's button, Btn(8).
    const auto face = [](const Geometry& panel) {
        return session.ScreenPixels(panel.x + 43, panel.y + 80, 32, 32);
    };
    const auto close = [&](const Geometry& panel) {
        Click(panel.x + panel.width - 40, panel.y + 30);
        WaitForSize(window, kEmblemWidth, kEmblemHeight);
    };
    Geometry panel = Open(window);
    ASSERT_EQ(panel.width, kPanelWidth);
    Sleep(300);
    const std::vector<unsigned long> faded = face(panel);
    close(panel);
    panel = Open(window);
    ASSERT_EQ(panel.width, kPanelWidth);
    Sleep(300);
    EXPECT_EQ(face(panel), faded) << "nothing changed, nothing shown differently";
    close(panel);

    WriteFile("prefix/drive_c/WS/WinStitch.exe", "MZ");
    WriteFile("prefix/system.reg.new",
              WineHeader("win64") + WineBody()
                                        .Key("Software\\Wow6432Node\\Ursa Software\\WinStitch")
                                        .Text("Appdir", "C:\\WS")
                                        .Str());
    fs::rename(Native("prefix/system.reg.new"), Native("prefix/system.reg"));
    panel = Open(window);
    ASSERT_EQ(panel.width, kPanelWidth);
    Sleep(300);
    EXPECT_NE(face(panel), faded) << "the installed program's face is in colour";
}
