// The program on desktops of several screens (RandR monitors on one wide Xvfb screen): it
// docks on the primary screen wherever that lies on the desktop.
#include <string>
#include <vector>

#include "tests/support/menu_on_x.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"

namespace {

XSession session;

// The closed emblem, in pixels.
constexpr int kEmblemWidth = 68, kEmblemHeight = 75;

class ScreensX11Test : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        // Room for two 1024 x 768 screens side by side or one above the other.
        ASSERT_TRUE(session.Start("2048x1536x24")) << "Xvfb and openbox are needed";
    }
    static void TearDownTestSuite() { session.Stop(); }
    void SetUp() override {
        TempTreeTest::SetUp();
        SuppressDbusLeakReports();
        SetEnv("PULSE_SERVER", "unix:" + Native("run/no-sound-server"));
    }
};

TEST_F(ScreensX11Test, ThePrimaryScreensPlacesWhereverItLiesOnTheDesktop) {
    const struct {
        const char* layout;
        std::string primary, other;
        platform::Rect area;  // the primary screen's pixels
    } layouts[] = {
        {"primary right of the other", "1024x768+1024+0", "1024x768+0+0", {1024, 0, 2048, 768}},
        {"primary below the other", "1024x768+0+768", "1024x768+0+0", {0, 768, 1024, 1536}},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        ASSERT_TRUE(SetMonitors(l.primary, l.other)) << "xrandr is needed";
        const platform::Rect& a = l.area;
        const struct {
            int position;
            platform::Point place;
        } places[] = {
            {2, {a.left + 10, a.top + 10}},                      // top, left
            {0, {a.right - kEmblemWidth - 10, a.top + 10}},      // top, right
            {34, {a.left + 10, a.bottom - kEmblemHeight - 10}},  // bottom, left
            {17, {a.left + (1024 - kEmblemWidth + 1) / 2, a.top + (768 - kEmblemHeight + 1) / 2}},
        };
        for (const auto& p : places) {
            SCOPED_TRACE(p.position);
            WriteFile("home/.config/VelorinMenu/VelorinMenu.cfg",
                      "[Velorin Menu]\r\nPosition=" + std::to_string(p.position) + "\r\n");
            MenuOnX menu(session);
            ASSERT_TRUE(menu.Start({VM_MENU_BINARY})) << "no docked emblem with the pointer on it";
            EXPECT_EQ(menu.Closed(), p.place) << menu.Closed().x << "," << menu.Closed().y
                                              << " instead of " << p.place.x << "," << p.place.y;
        }
    }
}

}  // namespace
