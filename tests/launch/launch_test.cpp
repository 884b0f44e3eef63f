// The clicks of the panel and the update install, on the real form under the offscreen
// platform: stand-in programs (small shell scripts) record that they ran and with what, the
// desktop's associations are files the tests write into a private XDG tree, and the maker's
// server answers the pings and the setup's download.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/install_update.h"
#include "app/launch_handlers.h"
#include "app/main_window.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "digest/file_digest.h"
#include "internet/internet.h"
#include "internet/update_list.h"
#include "lang/messages.h"
#include "platform/form.h"
#include "tests/internet/maker_server.h"
#include "tests/support/hive_text.h"
#include "tests/support/temp_tree.h"
#include "tests/window/offscreen_app.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/window_state.h"

namespace fs = std::filesystem;

namespace {

const char kSetupName[] = "velorinmenu_1.03.00_amd64.deb";
const char kSetupContent[] = "new setup";
// MD5 of kSetupContent, as the digest gives it.
const char kSetupDigest[] = "827A3AD72267E8DDF94DBC5704D534E8";

std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// A file that not even root may delete while this lives (the file system's immutable flag).
class ImmutableFile {
  public:
    explicit ImmutableFile(std::string path) : path_(std::move(path)) { held_ = Set(true); }
    ~ImmutableFile() {
        if (held_) {
            Set(false);
        }
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool Held() const { return held_; }

  private:
    bool Set(bool on) const {
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return ok;
    }
    std::string path_;
    bool held_ = false;
};

class LaunchTest : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<MakerServer>();
        ASSERT_TRUE(server_->Start());
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_NE(server_, nullptr);
        server_->SetBehaviour("");
        server_->ClearRequests();
        // The machine's own associations must not take part.
        SetEnv("XDG_CONFIG_DIRS", Native("etc-xdg"));
        SetEnv("XDG_DATA_DIRS", Native("share"));
        UnsetEnv("XDG_CURRENT_DESKTOP");
        MakeDirs("etc-xdg");
        MakeDirs("share/applications");
        WriteFile("share/mime/globs2",
                  "50:text/html:*.html\n50:application/x-ms-dos-executable:*.exe\n"
                  "50:application/vnd.debian.binary-package:*.deb\n");
        // The browser also tells what the ping had left in TempFolder when it was started;
        // the installer copies the file it was given, to show it was still there.
        WriteRecorder("bin/browser", "browser.rec", "",
                      "printf 'ping=%s\\n' \"$(cat " + ShellQuote(Native("tmp/VelorinMenu/_log")) +
                          " 2>/dev/null)\"; ");
        WriteRecorder("bin/installer", "installer.rec",
                      "cat \"$1\" > " + ShellQuote(Native("installer.rec.copy")) + "\n");
        WriteFile(
            "share/applications/vm-browser.desktop",
            "[Desktop Entry]\nType=Application\nName=B\nExec=" + Native("bin/browser") + " %u\n");
        WriteFile(
            "share/applications/vm-installer.desktop",
            "[Desktop Entry]\nType=Application\nName=I\nExec=" + Native("bin/installer") + " %f\n");
        WriteFile("etc-xdg/mimeapps.list",
                  "[Default Applications]\ntext/html=vm-browser.desktop\n"
                  "application/x-ms-dos-executable=vm-installer.desktop\n"
                  "application/vnd.debian.binary-package=vm-installer.desktop\n");

        window_ = std::make_unique<MainWindow>(OffscreenApplication());
        TwipsPerPixelX = static_cast<float>(platform::TwipsPerPixelX());
        TwipsPerPixelY = static_cast<float>(platform::TwipsPerPixelY());
        SoundsFolder = Module("Sounds");  // no sound files: clicks are silent and immediate
        MakeDirs("tmp/VelorinMenu");
        TempFolder = Module("tmp/VelorinMenu");
        MakeDirs("settings");
        SettingsFolder = Module("settings");
        SettingsFile = Module("settings/VelorinMenu.cfg");
        ProgramFolder = Module("app");
        SetBaseUrl();
        Messages = {MessageRecord{}, MessageRecord{8, "%1: %2 of %3"}};
        MessageCount = 1;
        DownloadProgressLabel = Main->LblUpd;
        EndProgram = [this]() { ++ended_; };
        Main->Tim->SetEnabled(true);
        OpenPanel();
    }

    void TearDown() override {
        window_.reset();
        TempTreeTest::TearDown();
    }

    // Shows the window with the open panel, docked, as a user sees it.
    void OpenPanel() {
        Main->picShape(1).SetPictureFrom(Main->skin(0));
        Main->Window->Show();
        CurrentShape = 0;
        ToggleSound = 0;
        ToggleShape();
        ASSERT_EQ(CurrentShape, 1);
    }

    // A left press and release in the middle of the control, as the user's click.
    static void Click(platform::Control& control) {
        QWidget* widget = dynamic_cast<QWidget*>(&control);
        ASSERT_NE(widget, nullptr);
        const QPointF local(control.Width() / 2, control.Height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    void WriteExecutable(const std::string& relative, const std::string& content) {
        WriteFile(relative, content);
        fs::permissions(Native(relative),
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // A program that writes the path it was run as, its argument count, each argument in
    // brackets and what the shell lines `more` print into `record` (complete or not at all),
    // after running the shell lines `first`.
    void WriteRecorder(const std::string& relative, const std::string& record,
                       const std::string& first = "", const std::string& more = "") {
        const std::string rec = ShellQuote(Native(record));
        WriteExecutable(relative, "#!/bin/sh\n" + first +
                                      "{ printf '%s\\n' \"$0\" \"$#\"; for a in \"$@\"; do "
                                      "printf '[%s]\\n' \"$a\"; done; " +
                                      more + "} > " + rec + ".part && mv " + rec + ".part " + rec +
                                      "\n");
    }

    // The record a stand-in leaves, waited for; empty when none came within ten seconds.
    std::string WaitForRecord(const std::string& relative) {
        for (int i = 0; i < 1000 && !Exists(relative); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Exists(relative) ? ReadFile(relative) : "";
    }

    // For checks that something was NOT started: time enough for a started script to write.
    bool StaysAbsent(const std::string& relative) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return !Exists(relative);
    }

    std::string BrowserRecord(const std::string& address, const std::string& ping = "") {
        return Native("bin/browser") + "\n1\n[" + address + "]\nping=" + ping + "\n";
    }

    std::vector<std::string> TempFiles() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Native("tmp/VelorinMenu"))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> RequestedPaths() {
        std::vector<std::string> paths;
        for (const RecordedRequest& r : server_->Requests()) {
            if (r.method != "CONNECT") {
                paths.push_back(r.path);
            }
        }
        return paths;
    }

    // Where docking puts the pointer on the closed emblem.
    platform::Point OnEmblem() {
        return Main->Window->ClientToScreen({Main->picShape(0).Width() - 40, 30});
    }

    void OfferUpdate(const std::string& served, const std::string& digest) {
        server_->Serve(std::string("/") + kSetupName, served);
        UpdateAvailable = true;
        UpdateVersionText = "1.03.00";
        UpdateSetupName = kSetupName;
        UpdateSize = static_cast<std::int32_t>(served.size());
        UpdateDigest = digest;
    }

    static inline std::unique_ptr<MakerServer> server_;
    std::unique_ptr<MainWindow> window_;
    int ended_ = 0;

  private:
};

// ---------------------------------------------------------------- programs

TEST_F(LaunchTest, ProgramNotInstalledIgnoresTheClick) {
    const platform::Point before = Main->Window->Place();
    const platform::Pointer pointer = Main->Btn(5).GetPointer();
    Click(Main->Btn(5));
    EXPECT_EQ(CurrentShape, 1);
    EXPECT_EQ(Main->Window->Place(), before);
    EXPECT_EQ(Main->Btn(5).GetPointer(), pointer);
    EXPECT_EQ(ToggleSound, 3) << "no toggle ran";
    EXPECT_EQ(ended_, 0);
}

TEST_F(LaunchTest, ProgramListedInTheRegistryStartsFromItsButton) {
    const std::string exe = "bin/Velorin Viewer.exe";
    WriteRecorder(exe, "viewer.rec");
    HiveText machine("HKEY_LOCAL_MACHINE");
    machine.Key("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velorin.exe")
        .Text("", Module(exe));
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), machine.Str());
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        DetectProgram(n);
    }
    ASSERT_EQ(ProgramEntry[1].Path, Module(exe));
    Click(Main->Btn(2));  // not listed
    EXPECT_EQ(CurrentShape, 1);
    Click(Main->Btn(1));
    EXPECT_EQ(WaitForRecord("viewer.rec"), Native(exe) + "\n0\n");
    EXPECT_EQ(CurrentShape, 0);
}

TEST_F(LaunchTest, ProgramPathWithSpacesAndShellCharactersStartsExactlyThatFile) {
    const std::string names[] = {
        "plain.sh",
        "My Stitch Program.sh",
        "it's \"quoted\" $(touch pwned) & ; `touch pwned2` | x.sh",
    };
    int n = 1;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string record = "prog" + std::to_string(n) + ".rec";
        WriteRecorder("bin/" + name, record);
        ProgramEntry[static_cast<std::size_t>(n)].Path = Module("bin/" + name);
        if (CurrentShape != 1) {
            ToggleShape();
        }
        platform::SetCursorPos(3, 4);
        Click(Main->Btn(n));
        EXPECT_EQ(WaitForRecord(record), Native("bin/" + name) + "\n0\n");
        // The panel closed silently, the pointer stayed, the button shows the hand again.
        EXPECT_EQ(CurrentShape, 0);
        EXPECT_EQ(platform::CursorPos(), (platform::Point{3, 4}));
        EXPECT_FALSE(SkipPointerMove);
        EXPECT_EQ(ToggleSound, 3);
        EXPECT_EQ(Main->Btn(n).GetPointer(), platform::Pointer::UpHand);
        ++n;
    }
    EXPECT_FALSE(Exists("pwned"));
    EXPECT_FALSE(Exists("pwned2"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_EQ(ended_, 0);
}

// ---------------------------------------------------------------- web sites

TEST_F(LaunchTest, VendorButtonOpensItsSiteWithOnePrefixAndLeavesThePointer) {
    Main->Btn(104).SetToolTip(" http://www.already.example ");
    const struct {
        int index;
        const char* address;
    } cases[] = {{101, "http://www.velorinmenu.com"},
                 {103, "http://www.ursasoftware.com"},
                 {104, "http://www.already.example"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        fs::remove(Native("browser.rec"));
        if (CurrentShape != 1) {
            ToggleShape();
        }
        platform::SetCursorPos(3, 4);
        Click(Main->Btn(c.index));
        EXPECT_EQ(WaitForRecord("browser.rec"), BrowserRecord(c.address));
        EXPECT_EQ(CurrentShape, 0);
        EXPECT_EQ(platform::CursorPos(), (platform::Point{3, 4}));
        EXPECT_EQ(Main->Btn(c.index).GetPointer(), platform::Pointer::UpHand);
    }
    EXPECT_TRUE(RequestedPaths().empty()) << "vendor sites send no ping";
    EXPECT_FALSE(Exists("tmp/VelorinMenu.html")) << "the page's helper file is gone";
}

TEST_F(LaunchTest, EveryLinkOpensAnAddressThatCanResolve) {
    // Reserved top-level names never resolve: a link there leads nowhere.
    const char* const reserved[] = {".example", ".test", ".invalid", ".localhost"};
    std::vector<platform::PictureBox*> links;
    for (int i = 101; i <= 109; ++i) {
        links.push_back(&Main->Btn(i));
    }
    links.push_back(&Main->Banner(0));
    links.push_back(&Main->Banner(1));
    std::vector<std::string> forwards;
    for (platform::PictureBox* link : links) {
        fs::remove(Native("browser.rec"));
        if (CurrentShape != 1) {
            ToggleShape();
        }
        Click(*link);
        const std::string record = WaitForRecord("browser.rec");
        const std::size_t open = record.find("\n[");
        ASSERT_NE(open, std::string::npos) << record;
        const std::string address = record.substr(open + 2, record.find("]\n", open) - open - 2);
        SCOPED_TRACE(address);
        ASSERT_EQ(address.rfind("http://", 0), 0u);
        const std::string rest = address.substr(7);
        const std::string host = rest.substr(0, rest.find('/'));
        const std::string path = rest.substr(host.size());
        EXPECT_NE(host.find('.'), std::string::npos);
        for (const char* name : reserved) {
            EXPECT_FALSE(host.ends_with(name));
        }
        // A page on the maker's own host is one of the forwards its server keeps.
        if (!path.empty()) {
            EXPECT_EQ(host, MakerHost);
            EXPECT_EQ(path.rfind("/go/", 0), 0u);
            forwards.push_back(path);
        }
    }
    EXPECT_EQ(forwards, (std::vector<std::string>{"/go/easy-cross", "/go/turbo-cross",
                                                  "/go/cross-stitch-professional", "/go/banner-ems",
                                                  "/go/banner-wdc"}));
}

TEST_F(LaunchTest, BannerPingsThenOpensItsPageAndPutsThePointerOnTheEmblem) {
    const struct {
        int index;
        const char* behaviour;
        const char* ping;
        const char* address;
        const char* answer;  // what the ping left for the browser to find
    } cases[] = {
        {0, "", "/_menu-banner-ems", "http://www.velorinmenu.com/go/banner-ems", "ok"},
        // A ping that fails still opens the page.
        {1, "* refuse", "/_menu-banner-wdc", "http://www.velorinmenu.com/go/banner-wdc", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        server_->SetBehaviour(c.behaviour);
        server_->ClearRequests();
        server_->Serve(c.ping, "ok");
        fs::remove(Native("browser.rec"));
        if (CurrentShape != 1) {
            ToggleShape();
        }
        platform::SetCursorPos(3, 4);
        Click(Main->Banner(c.index));
        // The ping's answer was there before the page was opened.
        EXPECT_EQ(WaitForRecord("browser.rec"), BrowserRecord(c.address, c.answer));
        EXPECT_EQ(CurrentShape, 0);
        EXPECT_EQ(platform::CursorPos(), OnEmblem());
        EXPECT_EQ(Main->Banner(c.index).GetPointer(), platform::Pointer::UpHand);
        if (std::string(c.behaviour).empty()) {
            EXPECT_EQ(RequestedPaths(), std::vector<std::string>{c.ping});
            EXPECT_EQ(ReadFile("tmp/VelorinMenu/_log"), "ok");
        }
    }
}

TEST_F(LaunchTest, ContactPanelUpdatePanelAndUnknownIndexesDoNothing) {
    WriteFile("tmp/VelorinMenu/_log", "kept");
    const platform::Point before = Main->Window->Place();
    Click(Main->Btn(99));
    Click(Main->Banner(2));
    for (int index : {-1, 18, 50, 100, 110, 1000}) {
        ButtonClick(index);
        BannerClick(index);
    }
    EXPECT_EQ(CurrentShape, 1);
    EXPECT_EQ(Main->Window->Place(), before);
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(ReadFile("tmp/VelorinMenu/_log"), "kept");
    EXPECT_TRUE(StaysAbsent("browser.rec"));
    EXPECT_TRUE(RequestedPaths().empty());
}

// ---------------------------------------------------------------- quitting

TEST_F(LaunchTest, QuitEmptiesTempFolderStopsTheTimerWritesTheSettingsAndEnds) {
    WriteFile("tmp/VelorinMenu/_log", "a");
    WriteFile("tmp/VelorinMenu/_updates.dat", "b");
    WriteFile("tmp/VelorinMenu/old setup.exe", "c");
    MakeDirs("tmp/VelorinMenu/sub");  // folders are not files: left alone
    WriteFile("settings/VelorinMenu.cfg", "old");
    Settings.Language = "Deutsch";
    Settings.PlaySnds = false;
    Settings.WinOnTop = true;
    Settings.SkinMode = 3;
    Settings.Position = 33;
    Settings.AutoRun = true;
    Click(Main->Btn(0));
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"sub"});
    EXPECT_FALSE(Main->Tim->Enabled());
    EXPECT_EQ(ReadFile("settings/VelorinMenu.cfg"),
              "[Velorin Menu]\r\n"
              "$Version=1.02.00\r\n"
              "$AutoUpd=NO\r\n"
              "$AutoRun=YES\r\n"
              "\r\n"
              "'-=- Options -=-\r\n"
              "Language=\"Deutsch\"\r\n"
              "PlaySnds=NO\r\n"
              "WinOnTop=YES\r\n"
              "SkinMode=3\r\n"
              "Position=33\r\n"
              "\r\n"
              "'-=- End -=-\r\n");
}

TEST_F(LaunchTest, QuitEndsEvenWhenNothingCanBeWrittenOrFound) {
    // The settings' folder is a file, and the temporary folder is gone.
    WriteFile("blocker", "x");
    SettingsFolder = Module("blocker");
    SettingsFile = Module("blocker/VelorinMenu.cfg");
    fs::remove_all(Native("tmp/VelorinMenu"));
    ButtonClick(0);
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(Main->Tim->Enabled());
    EXPECT_EQ(ReadFile("blocker"), "x");
}

TEST_F(LaunchTest, QuitNeverEmptiesAFolderThroughALink) {
    WriteFile("Downloads/photo.jpg", "keep");
    // The user's own link to Downloads named as the temporary folder.
    fs::remove_all(Native("tmp/VelorinMenu"));
    fs::create_directory_symlink(Native("Downloads"), Native("tmp/VelorinMenu"));
    ButtonClick(0);
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(ReadFile("Downloads/photo.jpg"), "keep");
    EXPECT_TRUE(Exists("settings/VelorinMenu.cfg")) << "the quit stopped half-way";

    // A link inside the program's own folder goes as a link; what it names stays.
    fs::remove(Native("tmp/VelorinMenu"));
    MakeDirs("tmp/VelorinMenu");
    fs::create_symlink(Native("Downloads/photo.jpg"), Native("tmp/VelorinMenu/_log"));
    ButtonClick(0);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(ReadFile("Downloads/photo.jpg"), "keep");

    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to plant a link as another user";
    }
    // Another user's link planted under the folder's name in a shared sticky folder.
    MakeDirs("shared");
    ASSERT_EQ(chmod(Native("shared").c_str(), 01777), 0);
    fs::create_directory_symlink(Native("Downloads"), Native("shared/VelorinMenu"));
    ASSERT_EQ(lchown(Native("shared/VelorinMenu").c_str(), 65534, 65534), 0);
    TempFolder = Module("shared/VelorinMenu");
    ButtonClick(0);
    EXPECT_EQ(ReadFile("Downloads/photo.jpg"), "keep");
}

// ---------------------------------------------------------------- update install

TEST_F(LaunchTest, UpdateIsDownloadedVerifiedStartedAndTheProgramQuits) {
    OfferUpdate(kSetupContent, kSetupDigest);
    WriteFile("tmp/VelorinMenu/_updates.dat", "list");
    Click(*Main->BtnUpd);
    const std::string setup = Native(std::string("tmp/VelorinMenu/") + kSetupName);
    EXPECT_EQ(WaitForRecord("installer.rec"), Native("bin/installer") + "\n1\n[" + setup + "]\n");
    EXPECT_EQ(ReadFile("installer.rec.copy"), kSetupContent);
    EXPECT_EQ(RequestedPaths(), std::vector<std::string>{std::string("/") + kSetupName});
    EXPECT_EQ(ended_, 1);
    // Quitting emptied the folder but for the setup the installer may still need.
    EXPECT_EQ(TempFiles(), std::vector<std::string>{kSetupName});
    EXPECT_TRUE(Exists("settings/VelorinMenu.cfg"));
    EXPECT_FALSE(Main->Tim->Enabled());
    EXPECT_EQ(Main->LblUpd->Text(), "1.03.00: 9 of 9");
}

TEST_F(LaunchTest, WithNothingToInstallTheVerifiedPackageTheProgramStillQuits) {
    // A desktop with no program registered for Debian packages.
    WriteFile("etc-xdg/mimeapps.list", "[Default Applications]\ntext/html=vm-browser.desktop\n");
    OfferUpdate(kSetupContent, kSetupDigest);
    Click(*Main->BtnUpd);
    EXPECT_EQ(ended_, 1);
    EXPECT_TRUE(StaysAbsent("installer.rec"));
    EXPECT_TRUE(StaysAbsent("browser.rec"));
    EXPECT_EQ(TempFiles(), std::vector<std::string>{kSetupName});
}

TEST_F(LaunchTest, SetupThatIsNotVouchedForIsNeverStarted) {
    const struct {
        const char* what;
        const char* served;
        const char* digest;
    } cases[] = {
        {"tampered", "evil setup", kSetupDigest},
        {"no digest listed", kSetupContent, ""},
        {"digest in small letters", kSetupContent, "827a3ad72267e8ddf94dbc5704d534e8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OfferUpdate(c.served, c.digest);
        Main->BtnUpd->SetPointer(platform::Pointer::Default);
        Click(*Main->BtnUpd);
        EXPECT_FALSE(Main->LblUpd->Visible());
        EXPECT_EQ(Main->BtnUpd->GetPointer(), platform::Pointer::UpHand);
        EXPECT_EQ(ReadFile(std::string("tmp/VelorinMenu/") + kSetupName), c.served);
        EXPECT_EQ(ended_, 0);
        EXPECT_TRUE(UpdateAvailable);
    }
    EXPECT_TRUE(StaysAbsent("installer.rec"));
    // Quitting afterwards takes the refused setup away with everything else.
    ButtonClick(0);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(LaunchTest, OnlyASetupThisRunDownloadedIsStarted) {
    // A setup that the listed digest vouches for lies in the folder and cannot be deleted
    // (made immutable here), while the server does not answer: nothing was downloaded, so
    // nothing may be started.
    OfferUpdate(kSetupContent, kSetupDigest);
    server_->SetBehaviour("* refuse");
    const std::string stale = std::string("tmp/VelorinMenu/") + kSetupName;
    WriteFile(stale, kSetupContent);
    const ImmutableFile pinned(Native(stale));
    if (!pinned.Held()) {
        GTEST_SKIP() << "this file system or account cannot make a file immutable";
    }
    Click(*Main->BtnUpd);
    EXPECT_EQ(ended_, 0);
    EXPECT_TRUE(StaysAbsent("installer.rec"));
    EXPECT_TRUE(UpdateAvailable);
}

TEST_F(LaunchTest, FailedDownloadKeepsTheLabelWithItsLastTextAndThePointer) {
    OfferUpdate(kSetupContent, kSetupDigest);
    server_->SetBehaviour("* refuse");
    Main->BtnUpd->SetPointer(platform::Pointer::Default);
    Main->LblUpd->SetText("before");
    Click(*Main->BtnUpd);
    EXPECT_TRUE(Main->LblUpd->Visible());
    EXPECT_EQ(Main->LblUpd->Text(), "");
    EXPECT_EQ(Main->BtnUpd->GetPointer(), platform::Pointer::Default);
    EXPECT_EQ(ended_, 0);
    EXPECT_TRUE(StaysAbsent("installer.rec"));

    // A click while nothing is offered changes nothing.
    UpdateAvailable = false;
    server_->SetBehaviour("");
    server_->ClearRequests();
    Main->LblUpd->SetVisible(false);
    Click(*Main->BtnUpd);
    EXPECT_FALSE(Main->LblUpd->Visible());
    EXPECT_TRUE(RequestedPaths().empty());
}

}  // namespace
