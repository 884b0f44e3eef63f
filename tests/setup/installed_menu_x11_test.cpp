// The real Windows program as a user gets it: the Windows build's own setup installed silently
// under real Wine on a private X display (InstalledWindowsMenuTest). The installed menu sends its
// install ping, shows its emblem docked and cut to its outline, opens on a press, and writes its
// settings under %APPDATA% when it quits.
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "internet/internet.h"
#include "internet/update_list.h"
#include "misc/text_utils.h"
#include "tests/support/installed_windows_menu.h"
#include "tests/support/menu_on_x.h"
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

class InstalledMenuTest : public InstalledWindowsMenuTest {
  protected:
    void TearDown() override {
        menu_.Stop();
        InstalledWindowsMenuTest::TearDown();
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
