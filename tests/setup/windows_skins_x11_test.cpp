// The Windows program, installed by its own setup under real Wine, against the Linux program on
// the same X display: the open panel in each of the five skins, pixel for pixel, and the
// window's outline as the X server has it. The skins reach the screen through Windows' bitmap
// decoding there and through Qt's here, so a picture the two read differently shows up as a
// different panel or outline. One run of each program goes through all five skins.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/installed_windows_menu.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/x_session.h"
#include "tests/support/x_shape.h"

namespace {

constexpr int kSkins = 5;
constexpr int kWidth = 289, kHeight = 447;  // the open panel
// Where the emblem of the open panel takes the presses that change the skin.
constexpr platform::Point kEmblem{kWidth - 40, 30};

// What each toolkit draws in its own way (text in its own fonts, a list box of its own, a
// circle of its own), as (x, y, width, height) on the panel; every other pixel is a picture's.
struct Box {
    int x, y, width, height;
};
const Box kOwnDrawn[] = {
    {5, 150, 175, 32},   // the contact panel's caption
    {2, 302, 275, 50},   // the third banner's caption
    {10, 368, 118, 32},  // the language list
    {158, 368, 11, 11},  // the position button's marker, at the top right place
};

struct Panel {
    platform::Point origin{};
    std::vector<bool> outline;          // kWidth x kHeight
    std::vector<unsigned long> pixels;  // the screen there, 0xRRGGBB
};

bool OwnDrawn(int x, int y) {
    for (const Box& b : kOwnDrawn) {
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) {
            return true;
        }
    }
    return false;
}

// The pixels of the panel where differs(index) holds: how many, the box around them and the
// first one's index; empty when there are none.
std::string Differing(const std::function<bool(std::size_t)>& differs, std::size_t& first) {
    int count = 0, left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
            if (differs(i)) {
                first = count++ == 0 ? i : first;
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
        }
    }
    return count == 0 ? std::string()
                      : std::to_string(count) + " pixels within (" + std::to_string(left) + ", " +
                            std::to_string(top) + ")-(" + std::to_string(right) + ", " +
                            std::to_string(bottom) + ")";
}

// Where two panels' pictures differ; empty when they are alike. Pixels outside the outline
// show the desktop and are left to the outline.
std::string Differences(const Panel& here, const Panel& wine) {
    std::size_t first = 0;
    const std::string where = Differing(
        [&](std::size_t i) {
            return here.outline[i] &&
                   !OwnDrawn(static_cast<int>(i % kWidth), static_cast<int>(i / kWidth)) &&
                   here.pixels[i] != wine.pixels[i];
        },
        first);
    if (where.empty()) {
        return where;
    }
    char text[64];
    std::snprintf(text, sizeof text, ", the first #%06lx here, #%06lx under Wine",
                  here.pixels[first], wine.pixels[first]);
    return where + text;
}

std::string OutlineDifferences(const std::vector<bool>& here, const std::vector<bool>& wine) {
    std::size_t first = 0;
    return Differing([&](std::size_t i) { return here[i] != wine[i]; }, first);
}

class WindowsSkinsTest : public InstalledWindowsMenuTest {
  protected:
    void TearDown() override {
        menu_.Stop();
        InstalledWindowsMenuTest::TearDown();
    }

    // The started menu's open panel in skins 0 to 4: opened with a press on the emblem, each
    // further skin by a right press there. The pointer waits off the window while the panel
    // is read, so that no tooltip covers it.
    std::vector<Panel> ReadSkins() {
        std::vector<Panel> panels;
        platform::Point open{};
        if (!menu_.Open(open)) {
            ADD_FAILURE() << "the panel did not open";
            return panels;
        }
        std::vector<unsigned long> before;
        for (int skin = 0; skin < kSkins; ++skin) {
            if (skin > 0) {
                const platform::Point at = Session().Origin(menu_.Window());
                EXPECT_TRUE(MenuOnX::ClickAt({at.x + kEmblem.x, at.y + kEmblem.y}, 3));
                // Changed, and docked again (which puts the pointer back on the emblem).
                Eventually([&] { return Screen(Session().Origin(menu_.Window())) != before; });
            }
            EXPECT_TRUE(RunProgram({"xdotool", "mousemove", "0", "767"}));
            panels.push_back(Settled());
            before = panels.back().pixels;
        }
        return panels;
    }

    MenuOnX menu_{Session()};

  private:
    std::vector<unsigned long> Screen(platform::Point at) const {
        return Session().ScreenPixels(at.x, at.y, kWidth, kHeight);
    }

    // The panel once it has stayed the same for 300 ms.
    Panel Settled() const {
        Panel panel;
        int still = 0;
        Eventually([&] {
            panel.origin = Session().Origin(menu_.Window());
            std::vector<unsigned long> now = Screen(panel.origin);
            still = now == panel.pixels ? still + 1 : 0;
            panel.pixels = std::move(now);
            return still >= 15;
        });
        panel.outline = ShapeMask(Session().Dpy(), menu_.Window(), kWidth, kHeight);
        return panel;
    }
};

TEST_F(WindowsSkinsTest, InstalledWindowsMenuDrawsEverySkinAsTheLinuxMenu) {
    // The Linux program first, in an account of its own.
    SuppressDbusLeakReports();
    const std::string home = Native("linux-home");
    MakeDirs("linux-home");
    ASSERT_TRUE(menu_.Start({"env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                             "XDG_DATA_HOME=" + home + "/.local/share",
                             "XDG_CACHE_HOME=" + home + "/.cache", VM_MENU_BINARY}))
        << "the Linux menu's emblem did not appear";
    const std::vector<Panel> here = ReadSkins();
    const unsigned long hereWindow = menu_.Window();
    menu_.Stop();
    ASSERT_EQ(here.size(), static_cast<std::size_t>(kSkins));
    ASSERT_TRUE(Eventually([&] { return !Session().Viewable(hereWindow); }));

    // The setup starts the installed program in the prefix.
    ASSERT_TRUE(RunProgram({"wine", setup_.string(), "/S"})) << "the setup failed";
    ASSERT_TRUE(menu_.Attach(60000)) << "the installed menu's emblem did not appear";
    const std::vector<Panel> wine = ReadSkins();
    ASSERT_EQ(wine.size(), static_cast<std::size_t>(kSkins));

    for (int skin = 0; skin < kSkins; ++skin) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        EXPECT_EQ(wine[skin].origin, here[skin].origin);
        EXPECT_EQ(OutlineDifferences(here[skin].outline, wine[skin].outline), "");
        EXPECT_EQ(Differences(here[skin], wine[skin]), "");
    }
}

}  // namespace
