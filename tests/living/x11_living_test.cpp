// The configuration buttons and the language list on a real X server with a window manager
// (Xvfb and openbox, started here), driven by a real pointer (xdotool).
#include <sys/wait.h>

#include <QListWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/apply_settings.h"
#include "app/config_handlers.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/form.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/window_state.h"

// Qt's xcb platform opens a D-Bus connection (desktop theme, accessibility) that libdbus
// keeps until the process ends; not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this list when the process starts; any leak whose stack passes through
    // the library named here is left out of the report.
    return "leak:libdbus-1.so\n";
}

namespace {

// Shared by every test of the suite: the X server and window manager start once, and each test
// builds its own window on them.
XSession session;
std::unique_ptr<platform::FormApplication> application;

// Places of the position button and of the language list in the window.
constexpr platform::Point kPositionButton{137, 368};

// Each test gets a fresh main window on the shared display, with settings loaded and applied,
// shown, mapped and its panel opened, so every test starts from shape 1.
class LivingX11Test : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed";
        application = CreateXApplication("living_x11_test");
    }
    static void TearDownTestSuite() {
        // The application is destroyed before the session stops, the reverse of the order in which
        // SetUpTestSuite made them.
        application.reset();
        session.Stop();
    }
    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_NE(session.Dpy(), nullptr);
        window_ = std::make_unique<MainWindow>(*application);
        WireSettingsHandlers(*Main);
        // Handlers are wired before loading, and loading must succeed before ApplySettings applies
        // what was loaded.
        ASSERT_TRUE(MainLoad());
        ApplySettings(0);
        Main->Window->Show();
        // The X id is read after Show; Viewable and OnScreen query the server with it.
        id_ = static_cast<unsigned long>(Main->Window->NativeId());
        ASSERT_TRUE(WaitFor([&] { return Viewable(); }));
        Settle();
        // A press on shape 0 opens the panel; the assertion below stops the test if it did not.
        ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);  // open the panel
        Settle();
        ASSERT_EQ(CurrentShape, 1);
    }
    void TearDown() override {
        // Settle after destroying the window lets its last X events be handled before the
        // temporary tree goes.
        window_.reset();
        Settle();
        TempTreeTest::TearDown();
    }

    // Polls the condition while the application keeps handling its events, so the window answers
    // the server meanwhile.
    static bool WaitFor(const std::function<bool()>& done) {
        return session.WaitFor(*application, done);
    }
    static void Settle() { session.Settle(*application); }
    bool Viewable() const { return session.Viewable(id_); }
    platform::Point OnScreen() const { return session.Origin(id_); }
    static platform::Point Pointer() { return session.PointerPlace(); }
    // Runs xdotool with the arguments while the window keeps handling its events.
    static void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        pid_t pid = SpawnProgram(args);
        ASSERT_GT(pid, 0) << "xdotool is needed";
        int status = 0;
        // Non-blocking waitpid lets WaitFor keep pumping events until xdotool has exited and been
        // reaped.
        ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
        Settle();
    }
    static std::vector<std::string> At(platform::Point p) {
        return {std::to_string(p.x), std::to_string(p.y)};
    }

    std::unique_ptr<MainWindow> window_;
    unsigned long id_ = 0;
};

// Each case is an offset inside the position button and the Position it must select; with the
// window at (100, 50), the offset (5, 26) puts the pointer at (242, 444).
TEST_F(LivingX11Test, PressOnThePositionButtonMovesTheWindowUnderThePointersSpot) {
    const struct {
        int x, y;
        std::int16_t position;
    } cases[] = {{5, 26, 34}, {16, 16, 17}, {26, 5, 0}, {5, 5, 2}, {26, 26, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // A stale tooltip proves, after the release, that the texts were set again.
        Main->Btn(0).SetToolTip("stale");
        // Re-read on each case because the previous press moved the window.
        const platform::Point origin = OnScreen();
        const platform::Point spot{origin.x + kPositionButton.x + c.x,
                                   origin.y + kPositionButton.y + c.y};
        std::vector<std::string> press{"mousemove"};
        for (const std::string& a : At(spot)) {
            press.push_back(a);
        }
        press.insert(press.end(), {"mousedown", "1"});
        Xdotool(press);
        // The position is already chosen on the press, before any release.
        EXPECT_EQ(Settings.Position, c.position);
        // The window went to its new place, and the pointer with it, over the same spot.
        ASSERT_TRUE(WaitFor([&] { return OnScreen() == Main->Window->Place(); }));
        const platform::Point moved = OnScreen();
        EXPECT_EQ(Pointer(), (platform::Point{moved.x + kPositionButton.x + c.x,
                                              moved.y + kPositionButton.y + c.y}));
        // Released there, the press completes a click: every text is set again.
        Xdotool({"mouseup", "1"});
        EXPECT_EQ(Main->Btn(0).ToolTip(), " Quit VelorinMenu ");
        EXPECT_EQ(Settings.Position, c.position);
    }
}

TEST_F(LivingX11Test, ThePointerMovingOverAButtonGivesItTheFocus) {
    const platform::Point origin = OnScreen();
    const std::pair<platform::PictureBox*, platform::Point> targets[] = {
        {&Main->Btn(5), {43 + 16, 45 + 16}},
        {&Main->BtnCfg(1), {172 + 16, 368 + 16}},
        {&Main->Btn(99), {5 + 80, 150 + 16}},
    };
    for (const auto& [button, at] : targets) {
        std::vector<std::string> move{"mousemove"};
        for (const std::string& a : At({origin.x + at.x, origin.y + at.y})) {
            move.push_back(a);
        }
        Xdotool(move);
        EXPECT_TRUE(WaitFor([&] { return button->HasFocus(); })) << at.x << "," << at.y;
    }
}

TEST_F(LivingX11Test, AClickInTheLanguageListChangesEveryTextAtOnce) {
    // The cast reaches the Qt list for scrolling and item geometry.
    auto* list = dynamic_cast<QListWidget*>(Main->Lng);
    ASSERT_NE(list, nullptr);
    int row = -1;
    // The loop keeps the last row whose text matches.
    for (int i = 0; i < Main->Lng->Count(); ++i) {
        if (Main->Lng->Item(i) == " Deutsch") {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    // Scrolling first makes the row visible, so its centre maps to a screen point the pointer can
    // hit.
    list->scrollToItem(list->item(row));
    Settle();
    // The caption's pixels before the click, to tell that its drawing changed.
    const std::vector<std::uint32_t> caption = Main->Btn(99).ReadPixels();
    const QPoint centre = list->mapToGlobal(list->visualItemRect(list->item(row)).center());
    Xdotool({"mousemove", std::to_string(centre.x()), std::to_string(centre.y()), "click", "1"});
    EXPECT_EQ(Settings.Language, "Deutsch");
    // The literal is split so the hex escape before "en" does not swallow the following hex-digit
    // letter.
    EXPECT_EQ(Main->picShape(1).ToolTip(),
              " Men\xC3\xBC schlie\xC3\x9F"
              "en ");
    EXPECT_NE(Main->Btn(99).ReadPixels(), caption);
    // The quit button's tooltip is no longer the English text either.
    EXPECT_NE(Main->Btn(0).ToolTip(), " Quit VelorinMenu ");
}

}  // namespace
