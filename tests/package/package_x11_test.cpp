// The installed program as a user gets it: `cmake --install` of this build into a temporary
// prefix, or the install that VM_INSTALLED_PREFIX names (the Debian package's, /usr). Its
// files lie where the desktop looks for them and pass the desktop's validators; started by
// its launcher's command on a private X display with a private sound server and account, it
// finds its languages and sounds, and "start at logon" names the installed program.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/pulse_fixture.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/pulse_session.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

constexpr char kAppId[] = "com.velorinmenu.VelorinMenu";
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

XSession session;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs a command line; its exit code, and what it printed (both streams) in `output`.
int Shell(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The names of the files of a folder.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class PackageX11Test : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed";
        if (const char* given = std::getenv("VM_INSTALLED_PREFIX"); given != nullptr && *given) {
            prefix_ = given;
            return;
        }
        // This build, installed as `cmake --install` installs it.
        std::string tmpl = (fs::temp_directory_path() / "vm-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        own_ = tmpl;
        prefix_ = own_ / "prefix";
        std::string output;
        ASSERT_EQ(Shell(Quoted(VM_CMAKE) + " --install " + Quoted(VM_BUILD_DIR) + " --prefix " +
                            Quoted(prefix_),
                        output),
                  0)
            << output;
    }
    static void TearDownTestSuite() {
        session.Stop();
        if (!own_.empty()) {
            fs::remove_all(own_);
        }
    }
    void SetUp() override {
        TempTreeTest::SetUp();
        SuppressDbusLeakReports();
    }
    void TearDown() override {
        menu_.Stop();
        TempTreeTest::TearDown();
    }

    static fs::path Installed(const std::string& relative) { return prefix_ / relative; }
    static std::string DesktopFile() {
        return "share/applications/" + std::string(kAppId) + ".desktop";
    }
    static std::string ProgramFolder() { return "lib/velorinmenu"; }

    // The value of a key of the launcher's [Desktop Entry].
    static std::string DesktopValue(const std::string& key) {
        std::istringstream in(Slurp(Installed(DesktopFile())));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(key + "=", 0) == 0) {
                return line.substr(key.size() + 1);
            }
        }
        return {};
    }

    static inline fs::path prefix_;
    static inline fs::path own_;
    MenuOnX menu_{session};
};

TEST_F(PackageX11Test, TheProgramItsFoldersAndTheDesktopFilesLieWhereTheyAreLookedFor) {
    const fs::path program = Installed(ProgramFolder() + "/VelorinMenu");
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
    // The command is a relative link, so the tree works wherever it is unpacked.
    const fs::path command = Installed("bin/velorinmenu");
    ASSERT_TRUE(fs::is_symlink(command));
    EXPECT_TRUE(fs::read_symlink(command).is_relative()) << fs::read_symlink(command);
    EXPECT_EQ(fs::canonical(command), fs::canonical(program));
    // The network helper beside it, where the program starts it from.
    const fs::path helper = Installed(ProgramFolder() + "/velorinmenu-net");
    ASSERT_TRUE(fs::is_regular_file(helper));
    EXPECT_NE(fs::status(helper).permissions() & fs::perms::others_exec, fs::perms::none);

    // Each shipped language and sound, as shipped, beside the program.
    const std::pair<std::string, fs::path> folders[] = {
        {"Languages", fs::path(VM_SOURCE_DIR) / "lang/files"},
        {"Sounds", fs::path(VM_SOURCE_DIR) / "assets/sounds"},
    };
    for (const auto& [folder, source] : folders) {
        SCOPED_TRACE(folder);
        std::set<std::string> shipped;
        for (const std::string& name : Names(source)) {
            if (name.ends_with(".lng") || name.ends_with(".wav")) {
                shipped.insert(name);
            }
        }
        ASSERT_FALSE(shipped.empty());
        const fs::path installed = Installed(ProgramFolder() + "/" + folder);
        EXPECT_EQ(Names(installed), shipped);
        for (const std::string& name : shipped) {
            EXPECT_EQ(Slurp(installed / name), Slurp(source / name)) << name;
        }
    }

    // The icon the launcher names, at each size, as a PNG with an alpha channel.
    for (const int size : kIconSizes) {
        const std::string png =
            Slurp(Installed("share/icons/hicolor/" + std::to_string(size) + "x" +
                            std::to_string(size) + "/apps/" + kAppId + ".png"));
        ASSERT_GE(png.size(), 26u) << size;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        auto be32 = [&png](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) |
                   (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) |
                   static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(be32(16), static_cast<unsigned>(size));
        EXPECT_EQ(be32(20), static_cast<unsigned>(size));
        EXPECT_EQ(png[25], 6) << "RGBA";
    }

    // The launcher and the software centre's entry, as the desktop's own tools judge them.
    EXPECT_EQ(DesktopValue("Exec"), "velorinmenu");
    EXPECT_EQ(DesktopValue("Icon"), kAppId);
    std::string output;
    EXPECT_EQ(Shell("desktop-file-validate " + Quoted(Installed(DesktopFile())), output), 0)
        << output;
    const fs::path metainfo = Installed("share/metainfo/" + std::string(kAppId) + ".metainfo.xml");
    EXPECT_EQ(Shell("appstreamcli validate --no-net " + Quoted(metainfo), output), 0) << output;
    const std::string info = Slurp(metainfo);
    EXPECT_NE(info.find("<launchable type=\"desktop-id\">" + std::string(kAppId) + ".desktop<"),
              std::string::npos);
    EXPECT_NE(info.find("<release version=\"1.02.00\""), std::string::npos);

    // An install of our own holds those files and nothing else: no test, tool or benchmark.
    if (!own_.empty()) {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(prefix_)) {
            if (!entry.is_directory()) {
                files.insert(entry.path().lexically_relative(prefix_).string());
            }
        }
        std::set<std::string> expected{ProgramFolder() + "/VelorinMenu",
                                       ProgramFolder() + "/velorinmenu-net", "bin/velorinmenu",
                                       DesktopFile(),
                                       "share/metainfo/" + std::string(kAppId) + ".metainfo.xml"};
        for (const auto& [folder, source] : folders) {
            for (const std::string& name : Names(Installed(ProgramFolder() + "/" + folder))) {
                expected.insert(ProgramFolder() + "/" + folder + "/" + name);
            }
        }
        for (const int size : kIconSizes) {
            expected.insert("share/icons/hicolor/" + std::to_string(size) + "x" +
                            std::to_string(size) + "/apps/" + kAppId + ".png");
        }
        EXPECT_EQ(files, expected);
    }
}

TEST_F(PackageX11Test, StartedByItsLauncherItFindsItsLanguagesAndSoundsAndStartsAtLogonFromItself) {
    ASSERT_NE(session.Dpy(), nullptr);
    PulseSession pulse;
    ASSERT_TRUE(pulse.Start(Native("run"))) << "pulseaudio did not start";
    // Sounds and "start at logon" on, in English.
    const char cfg[] = "home/.config/VelorinMenu/VelorinMenu.cfg";
    WriteFile(cfg,
              "[Velorin Menu]\r\n$Version=1.02.00\r\n$AutoUpd=NO\r\n$AutoRun=YES\r\n"
              "'-=- Options -=-\r\nLanguage=\"English\"\r\nPlaySnds=YES\r\nWinOnTop=NO\r\n"
              "SkinMode=0\r\nPosition=0\r\n'-=- End -=-\r\n");

    // Started as the desktop starts it: the launcher's command, found on the PATH.
    const char* path = std::getenv("PATH");
    SetEnv("PATH", Installed("bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    ASSERT_TRUE(pulse.Recorder().Start(pulse.Daemon().Server(), Native("monitor.raw")));
    ASSERT_TRUE(menu_.Start({DesktopValue("Exec")})) << "the installed menu showed no emblem";

    // Its greeting is its sound 2 (0.34 s), read from its Sounds folder.
    Sleep(800);
    const Heard heard = MonitorRecorder::Find(pulse.Recorder().Stop());
    EXPECT_TRUE(heard.any) << "the installed menu played no sound";
    EXPECT_NEAR(heard.Span(), 0.34, 0.06);

    // "Start at logon" starts the installed program by its real path, not by the link.
    const std::string entry = ReadFile("home/.config/autostart/VelorinMenu.desktop");
    const std::string real = fs::canonical(Installed(ProgramFolder() + "/VelorinMenu")).string();
    EXPECT_NE(entry.find("\nExec=" + real + "\n"), std::string::npos) << entry;

    // Its language list holds the installed languages: the first entry, " Deutsch" (sorted
    // before " English"), changes the printed contact caption, and the quit button keeps it.
    platform::Point panel{};
    ASSERT_TRUE(menu_.Open(panel)) << "the emblem did not open";
    Sleep(300);
    const platform::Point caption{panel.x + 5, panel.y + 150};
    const std::vector<unsigned long> english = session.ScreenPixels(caption.x, caption.y, 175, 32);
    ASSERT_TRUE(MenuOnX::ClickAt({panel.x + 30, panel.y + 368 + 5}));
    EXPECT_TRUE(Eventually(
        [&] { return session.ScreenPixels(caption.x, caption.y, 175, 32) != english; }, 3000))
        << "the contact caption kept its text";
    ASSERT_TRUE(MenuOnX::ClickAt({panel.x + 183 + 16, panel.y + 10 + 16}));
    int status = -1;
    ASSERT_TRUE(menu_.Exited(status, 15000)) << "the quit button did not end the installed menu";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(ReadFile(cfg).find("Language=\"Deutsch\"\r\n"), std::string::npos) << ReadFile(cfg);
}

}  // namespace
