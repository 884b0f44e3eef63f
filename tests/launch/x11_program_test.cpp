// The program itself on a private X display (Xvfb and openbox, started here), driven by a
// real pointer (xdotool): the emblem opens, a program listed in the registry starts from its
// button, a banner and a vendor button open their pages, and the quit button writes the settings,
// empties the temporary folder and ends. The maker's server answers the start's requests, so
// nothing leaves the machine.
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "internet/update_list.h"
#include "tests/internet/maker_server.h"
#include "tests/support/hive_text.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"
#include "tools/publish_updates/update_list_writer.h"

namespace fs = std::filesystem;

namespace {

XSession session;

// Runs a command line; what it printed on its standard output, empty when it failed.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    return pclose(pipe) == 0 ? out : std::string();
}

class X11LaunchTest : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed";
        server_ = new MakerServer;
        ASSERT_TRUE(server_->Start());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        session.Stop();
    }
    void SetUp() override {
        TempTreeTest::SetUp();
        SuppressDbusLeakReports();
        // No sound server: every sound is an immediate silence.
        setenv("PULSE_SERVER", ("unix:" + Native("no-pulse")).c_str(), 1);
        // The desktop's associations are the tree's own: a stand-in installer opens setups.
        setenv("XDG_CONFIG_DIRS", Native("etc-xdg").c_str(), 1);
        setenv("XDG_DATA_DIRS", Native("share").c_str(), 1);
        WriteFile("share/mime/globs2",
                  "50:application/x-ms-dos-executable:*.exe\n50:text/html:*.html\n"
                  "50:application/vnd.debian.binary-package:*.deb\n");
        WriteFile("bin/browser", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + Native("pages") + "'\n");
        fs::permissions(Native("bin/browser"), fs::perms::owner_all);
        WriteFile(
            "share/applications/vm-browser.desktop",
            "[Desktop Entry]\nType=Application\nName=B\nExec=" + Native("bin/browser") + " %u\n");
        // The stand-in installer keeps a copy of what it was given. A Debian package it reads
        // and installs as a package installer would once the user agreed, into a scratch
        // root of the tree's own (no consent is asked for here: the tests run as root).
        const std::string root = "'" + Native("installed") + "'";
        WriteFile("bin/installer",
                  "#!/bin/sh\n"
                  "cat \"$1\" > '" +
                      Native("installer.copy") +
                      "'\n"
                      "case \"$1\" in *.deb)\n"
                      "  dpkg-deb --field \"$1\" Package Version Architecture > '" +
                      Native("installer.fields") +
                      "' 2>&1\n"
                      "  mkdir -p " +
                      root + "/var/lib/dpkg/updates " + root + "/var/lib/dpkg/info && touch " +
                      root + "/var/lib/dpkg/status && dpkg --root=" + root + " --log=" + root +
                      "/dpkg.log --force-depends --force-not-root --force-script-chrootless "
                      "-i \"$1\" > '" +
                      Native("installer.log") +
                      "' 2>&1;;\n"
                      "esac\n"
                      "printf '%s\\n' \"$#\" \"$1\" > '" +
                      Native("installer.part") + "' && mv '" + Native("installer.part") + "' '" +
                      Native("installer.rec") + "'\n");
        fs::permissions(Native("bin/installer"), fs::perms::owner_all);
        WriteFile(
            "share/applications/vm-installer.desktop",
            "[Desktop Entry]\nType=Application\nName=I\nExec=" + Native("bin/installer") + " %f\n");
        WriteFile("etc-xdg/mimeapps.list",
                  "[Default Applications]\napplication/x-ms-dos-executable=vm-installer.desktop\n"
                  "application/vnd.debian.binary-package=vm-installer.desktop\n"
                  "text/html=vm-browser.desktop\n");
    }
    void TearDown() override {
        menu_.Stop();
        unsetenv("PULSE_SERVER");
        unsetenv("XDG_CONFIG_DIRS");
        unsetenv("XDG_DATA_DIRS");
        server_->Serve("/_updates.dat", "");
        TempTreeTest::TearDown();
    }
    // Waits until the window leaves `from` for its other shape and settles; where it did.
    platform::Point MovedFrom(platform::Point from) {
        platform::Point to{};
        EXPECT_TRUE(menu_.MovedFrom(from, to)) << "the window did not move, or did not settle";
        return to;
    }
    static bool ClickAt(platform::Point p) { return MenuOnX::ClickAt(p); }

    // This build packed by the project's packaging (cpack, as scripts/check-package.sh packs
    // it) into the tree: the Debian package's path in the tree, empty when none was made.
    std::string PackThisBuild() const {
        MakeDirs("packages");
        if (Output("'" VM_CPACK "' -G DEB -B '" + Native("packages") +
                   "' --config '" VM_BUILD_DIR "/CPackConfig.cmake' 2>&1")
                .empty()) {
            return {};
        }
        for (const auto& entry : fs::directory_iterator(Native("packages"))) {
            if (entry.path().extension() == ".deb") {
                return "packages/" + entry.path().filename().string();
            }
        }
        return {};
    }
    // The MD5 digest of a file of the tree, in the capitals the update list carries.
    std::string Md5Of(const std::string& relative) const {
        std::string sum = Output("md5sum '" + Native(relative) + "'").substr(0, 32);
        for (char& c : sum) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return sum;
    }

    static inline MakerServer* server_ = nullptr;
    MenuOnX menu_{session};
};

TEST_F(X11LaunchTest, ProgramBannerVendorAndQuitAsAUserClicksThem) {
    // A program that records how it was started, listed where its installer would list it.
    const std::string exe = "bin/Velorin Viewer.exe";
    WriteFile(exe, "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$#\"; } > '" + Native("viewer.part") +
                       "' && mv '" + Native("viewer.part") + "' '" + Native("viewer.rec") + "'\n");
    fs::permissions(Native(exe), fs::perms::owner_all);
    HiveText machine("HKEY_LOCAL_MACHINE");
    machine.Key("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velorin.exe")
        .Text("", fs::path(Native(exe)).string());
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), machine.Str());
    WriteFile("tmp/VelorinMenu/left over.txt", "x");

    ASSERT_TRUE(menu_.Start({VM_MENU_BINARY})) << "the emblem did not appear";
    const platform::Point closed = menu_.Closed();
    ASSERT_TRUE(ClickAt({closed.x + 28, closed.y + 30}));
    const platform::Point open = MovedFrom(closed);

    // Program 1's button, top row, second from the left.
    const platform::Point button{open.x + 43 + 16, open.y + 10 + 16};
    ASSERT_TRUE(ClickAt(button));
    ASSERT_TRUE(Eventually([&] { return Exists("viewer.rec"); }));
    EXPECT_EQ(ReadFile("viewer.rec"), Native(exe) + "\n0\n");
    // The panel closed, and the pointer stayed where the click was.
    EXPECT_EQ(MovedFrom(open), closed);
    EXPECT_EQ(session.PointerPlace(), button);

    // The first banner: its ping, its page, and the pointer put on the closed emblem.
    ASSERT_TRUE(ClickAt({closed.x + 28, closed.y + 30}));
    EXPECT_EQ(MovedFrom(closed), open);
    server_->ClearRequests();
    ASSERT_TRUE(ClickAt({open.x + 2 + 137, open.y + 198 + 25}));
    ASSERT_TRUE(Eventually([&] { return Exists("pages"); }));
    EXPECT_EQ(MovedFrom(open), closed);
    EXPECT_EQ(session.PointerPlace(), (platform::Point{closed.x + 28, closed.y + 30}));
    std::vector<std::string> paths;
    for (const RecordedRequest& r : server_->Requests()) {
        if (r.method != "CONNECT") {
            paths.push_back(r.path);
        }
    }
    EXPECT_EQ(paths, std::vector<std::string>{"/_menu-banner-ems"});

    // The maker's own site from the first vendor button; the pointer stays.
    ASSERT_TRUE(ClickAt({closed.x + 28, closed.y + 30}));
    EXPECT_EQ(MovedFrom(closed), open);
    const platform::Point vendor{open.x + 5 + 16, open.y + 10 + 16};
    ASSERT_TRUE(ClickAt(vendor));
    EXPECT_EQ(MovedFrom(open), closed);
    EXPECT_TRUE(
        Eventually([&] { return ReadFile("pages").find("velorinmenu") != std::string::npos; }));
    EXPECT_EQ(ReadFile("pages"),
              "http://www.velorinmenu.com/go/banner-ems\nhttp://www.velorinmenu.com\n");
    EXPECT_EQ(session.PointerPlace(), vendor);

    ASSERT_TRUE(ClickAt({closed.x + 28, closed.y + 30}));
    EXPECT_EQ(MovedFrom(closed), open);
    ASSERT_TRUE(ClickAt({open.x + 183 + 16, open.y + 10 + 16}));  // quit
    int status = -1;
    ASSERT_TRUE(menu_.Exited(status, 15000)) << "the quit button did not end the program";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(ReadFile("home/.config/VelorinMenu/VelorinMenu.cfg"),
              "[Velorin Menu]\r\n"
              "$Version=1.02.00\r\n"
              "$AutoUpd=NO\r\n"
              "$AutoRun=NO\r\n"
              "\r\n"
              "'-=- Options -=-\r\n"
              "Language=\"English\"\r\n"
              "PlaySnds=YES\r\n"
              "WinOnTop=NO\r\n"
              "SkinMode=0\r\n"
              "Position=0\r\n"
              "\r\n"
              "'-=- End -=-\r\n");
    // Whatever the temporary folder held (the downloads of the start, a leftover) is gone.
    ASSERT_TRUE(Exists("tmp/VelorinMenu"));
    EXPECT_TRUE(fs::is_empty(Native("tmp/VelorinMenu")));
}

// The Linux build's update is the Debian package this build's packaging makes, listed under
// the Linux build's number beside a newer Windows setup that it must leave alone.
TEST_F(X11LaunchTest, UpdateIsRefusedWhenTamperedThenInstalledWhenItMatches) {
    const std::string packed = PackThisBuild();
    ASSERT_FALSE(packed.empty()) << "cpack made no Debian package";
    const std::string package = ReadFile(packed);
    const std::string digest = Md5Of(packed);
    ASSERT_EQ(digest.size(), 32u);
    const std::string setupName = "velorinmenu_1.03.00_amd64.deb";
    const std::string windowsSetup = "VelorinMenu-1.05.00-setup.exe";
    PublishedProduct windows;
    windows.Product = WindowsProductNumber;
    windows.Version = 10500;
    windows.Size = 9;
    windows.Digest = "A9B0A4D5A8E30FDD1E40E8D52D6A4ED1";
    PublishedProduct update;
    update.Product = LinuxProductNumber;
    update.Version = 10300;
    update.Size = static_cast<std::int32_t>(package.size());
    update.Digest = digest;
    server_->Serve("/_updates.dat", BuildUpdateList({windows, update}));
    server_->Serve("/" + windowsSetup, "a program");
    // As long as the listed one, one byte changed: a longer answer would be thrown away
    // before any digest.
    std::string tampered = package;
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x20);
    server_->Serve("/" + setupName, tampered);

    ASSERT_TRUE(menu_.Start({VM_MENU_BINARY})) << "the emblem did not appear";
    const platform::Point closed = menu_.Closed();
    ASSERT_TRUE(ClickAt({closed.x + 28, closed.y + 30}));
    const platform::Point open = MovedFrom(closed);
    const platform::Point updateButton{open.x + 199 + 3, open.y + 57 + 3};

    // A package that does not match its digest is downloaded but never handed over.
    ASSERT_TRUE(ClickAt(updateButton));
    ASSERT_TRUE(Eventually([&] {
        return Exists("tmp/VelorinMenu/" + setupName) &&
               ReadFile("tmp/VelorinMenu/" + setupName).size() == package.size();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(Exists("installer.rec"));
    ASSERT_TRUE(menu_.Running()) << "the menu ended";
    EXPECT_TRUE(ReadFile("tmp/VelorinMenu/" + setupName) == tampered);

    // The genuine one goes to the desktop's package installer, and the menu quits, leaving
    // the package for the installer.
    server_->Serve("/" + setupName, package);
    ASSERT_TRUE(ClickAt(updateButton));
    ASSERT_TRUE(Eventually([&] { return Exists("installer.rec"); }, 20000));
    EXPECT_EQ(ReadFile("installer.rec"), "1\n" + Native("tmp/VelorinMenu/" + setupName) + "\n");
    int status = -1;
    ASSERT_TRUE(menu_.Exited(status, 15000)) << "the menu did not quit after handing over";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ReadFile("installer.copy") == package);
    EXPECT_EQ(ReadFile("installer.fields"),
              "Package: velorinmenu\nVersion: 1.02.00\nArchitecture: amd64\n");
    // It installs: the program and its command are where the package puts them.
    EXPECT_TRUE(Exists("installed/usr/lib/velorinmenu/VelorinMenu")) << ReadFile("installer.log");
    EXPECT_TRUE(fs::is_symlink(Native("installed/usr/bin/velorinmenu")));
    EXPECT_NE(ReadFile("installed/var/lib/dpkg/status")
                  .find("Package: velorinmenu\nStatus: install ok installed\n"),
              std::string::npos)
        << ReadFile("installer.log");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Native("tmp/VelorinMenu"))) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{setupName});
    EXPECT_TRUE(Exists("home/.config/VelorinMenu/VelorinMenu.cfg"));
    // Nothing of the Windows build was ever asked for.
    for (const RecordedRequest& r : server_->Requests()) {
        EXPECT_NE(r.path, "/" + windowsSetup);
    }
}

}  // namespace
