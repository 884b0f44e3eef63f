// The real Windows program as a user gets it: the Windows build's own setup installed silently
// under real Wine on a private X display, in a prefix of the test's own that trusts the maker's
// test server (Wine ignores SSL_CERT_FILE: the server's authority goes into the prefix's Root
// store). The installed menu sends its install ping, shows its emblem docked and cut to its
// outline, opens on a press, and writes its settings under %APPDATA% when it quits.
// The Windows build is the folder VM_WINDOWS_BUILD names (environment, else the build's
// setting); the test skips itself when that build has made no setup.
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "internet/internet.h"
#include "internet/update_list.h"
#include "misc/text_utils.h"
#include "tests/internet/maker_server.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/wine_test.h"
#include "tests/support/x_session.h"
#include "tests/support/x_shape.h"

namespace fs = std::filesystem;

namespace {

// The closed emblem's picture as the program cuts its outline from it.
struct Picture {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
};
Picture LoadPicture(const std::string& path) {
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    Picture picture{{}, image.width(), image.height()};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            picture.pixels.push_back(image.pixel(x, y));
        }
    }
    return picture;
}

class InstalledMenuTest : public WineTest {
  protected:
    void SetUp() override {
        WineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const char* build = std::getenv("VM_WINDOWS_BUILD");
        setup_ = fs::path(build != nullptr && *build != '\0' ? build : VM_WINDOWS_BUILD) /
                 SetupNameFor(WindowsProductNumber, FormatVersion(ProgramVersion));
        if (!fs::exists(setup_)) {
            GTEST_SKIP() << setup_
                         << " is missing: the Windows build makes it (scripts/test-windows.sh)";
        }
        // No sound server: the menu plays into silence.
        SetEnv("PULSE_SERVER", "unix:" + Native("no-pulse"));
        ASSERT_TRUE(MakePrefix()) << "wine could not make a prefix";
        ASSERT_TRUE(server_.Start()) << "the maker's test server did not start";
        ASSERT_TRUE(BuildWindowsProgram(VM_SOURCE_DIR "/tests/support/add_root_cert.cpp",
                                        "add_root_cert.exe", {"-municode", "-lcrypt32"}));
        ASSERT_TRUE(
            RunProgram({"wine", Native("add_root_cert.exe"), "add", "Z:" + server_.CaFile()}))
            << "the test authority could not be trusted";
    }
    void TearDown() override {
        menu_.Stop();
        server_.Stop();
        WineTest::TearDown();
    }

    // The paths the menu asked the server for, in order.
    std::vector<std::string> Asked() const {
        std::vector<std::string> paths;
        for (const RecordedRequest& r : server_.Requests()) {
            if (r.method != "CONNECT") {
                paths.push_back(r.scheme + "://" + r.host + r.path);
            }
        }
        return paths;
    }

    fs::path setup_;
    MakerServer server_;
    MenuOnX menu_{Session()};
};

TEST_F(InstalledMenuTest, InstalledMenuPingsDocksShapedOpensAndKeepsItsSettingsWhenItQuits) {
    ASSERT_TRUE(RunProgram({"wine", setup_.string(), "/S"})) << "the setup failed";

    // The setup started the installed menu: its emblem is docked with the pointer on it.
    ASSERT_TRUE(menu_.Attach(60000)) << "the installed menu's emblem did not appear";
    const std::string base = std::string("https://") + MakerHost;
    ASSERT_TRUE(Eventually([&] { return Asked().size() >= 2; }, 30000));
    const std::vector<std::string> asked = Asked();
    EXPECT_EQ(asked[0], base + "/_menu-ins");
    EXPECT_EQ(asked[1], base + "/_menu-run");

    // Cut to the emblem's outline, as the X server has the Wine window.
    const Picture emblem = LoadPicture(VM_SOURCE_DIR "/assets/shape.bmp");
    ASSERT_GT(emblem.width, 0);
    EXPECT_EQ(ShapeMask(Session().Dpy(), menu_.Window(), emblem.width, emblem.height),
              RunsMask(emblem.pixels, emblem.width, emblem.height, emblem.width, emblem.height));

    // A press opens the panel; its quit button ends the menu, which writes its settings.
    platform::Point open{};
    ASSERT_TRUE(menu_.Open(open)) << "the panel did not open";
    ASSERT_TRUE(MenuOnX::ClickAt({open.x + 183 + 16, open.y + 10 + 16}));
    const std::string settings = UserFolder() + "/AppData/Roaming/VelorinMenu/VelorinMenu.cfg";
    ASSERT_TRUE(Eventually([&] { return Exists(settings); }, 30000)) << "no settings written";
    EXPECT_TRUE(Eventually([&] { return !Session().Viewable(menu_.Window()); }, 15000));
    ASSERT_TRUE(WaitForWine());
    EXPECT_EQ(ReadFile(settings).rfind(
                  "[Velorin Menu]\r\n$Version=" + FormatVersion(ProgramVersion) + "\r\n", 0),
              0u);
}

}  // namespace
