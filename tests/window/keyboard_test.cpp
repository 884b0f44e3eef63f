// The keyboard on the window Main (offscreen platform): the reading order of the panel, the
// moves of Tab and the arrows, and what Return, Space and Escape do.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/config_handlers.h"
#include "app/keyboard_handlers.h"
#include "app/main_window.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/form.h"
#include "tests/support/temp_tree.h"
#include "tests/window/offscreen_app.h"
#include "window/keyboard.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/window_state.h"

using platform::KeyDown;
using platform::KeyEscape;
using platform::KeyLeft;
using platform::KeyReturn;
using platform::KeyRight;
using platform::KeySpace;
using platform::KeyTab;
using platform::KeyUp;

namespace {

TEST(KeyboardOrder, ReadsTopToBottomThenLeftToRight) {
    const std::vector<platform::Rect> places = {
        {50, 10, 60, 20}, {5, 40, 15, 50}, {5, 10, 15, 20}, {30, 12, 40, 22}, {5, 40, 9, 44}};
    EXPECT_EQ(ReadingOrder(places), (std::vector<int>{2, 0, 3, 1, 4}));
    EXPECT_TRUE(ReadingOrder({}).empty());
}

TEST(KeyboardOrder, KeysMoveAlongAndWrapAround) {
    const struct {
        int count, at, key, shift, expected;
    } cases[] = {
        {5, 0, KeyTab, 0, 1},    {5, 4, KeyTab, 0, 0},     {5, 0, KeyTab, 1, 4},
        {5, 2, KeyTab, 1, 1},    {5, 2, KeyRight, 0, 3},   {5, 2, KeyDown, 0, 3},
        {5, 2, KeyLeft, 0, 1},   {5, 0, KeyUp, 0, 4},      {5, -1, KeyTab, 0, 0},
        {5, -1, KeyTab, 1, 4},   {5, 9, KeyRight, 0, 0},   {1, 0, KeyTab, 0, 0},
        {0, -1, KeyTab, 0, -1},  {5, 1, KeyReturn, 0, -1}, {5, 1, KeyEscape, 0, -1},
        {5, 1, KeySpace, 0, -1}, {5, 1, 65, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MoveAlong(c.count, c.at, c.key, c.shift), c.expected)
            << c.count << " " << c.at << " " << c.key << " " << c.shift;
    }
}

class KeyboardTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        window_ = std::make_unique<MainWindow>(OffscreenApplication());
        ASSERT_TRUE(MainLoad());
        Main->Window->Show();
    }
    void TearDown() override {
        window_.reset();
        TempTreeTest::TearDown();
    }
    // A key on the control that has the focus, as the toolkit delivers it.
    static void Key(int key, int shift = 0) {
        platform::Control* focus = Focused();
        ASSERT_NE(focus, nullptr);
        KeyDownOn(*focus, key, shift);
    }
    static platform::Control* Focused() {
        std::vector<platform::Control*> all = PanelFocusOrder();
        all.push_back(&Main->picShape(0));
        all.push_back(&Main->picShape(1));
        for (platform::Control* c : all) {
            if (c->HasFocus()) {
                return c;
            }
        }
        return nullptr;
    }
    static std::vector<const platform::PictureBox*> Marked() {
        std::vector<const platform::PictureBox*> marked;
        for (const auto* array : {&Main->Btn, &Main->BtnCfg, &Main->Banner, &Main->picShape}) {
            for (int index : array->Indexes()) {
                if ((*array)(index).GetFocusMark().shown) {
                    marked.push_back(&(*array)(index));
                }
            }
        }
        return marked;
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(KeyboardTest, ThePanelIsReadRowByRowWithTheListAndConfigurationButtonsLast) {
    KeyDownOn(Main->picShape(0), KeyReturn, 0);
    ASSERT_EQ(CurrentShape, 1);
    const std::vector<platform::Control*> order = PanelFocusOrder();
    std::vector<platform::Control*> expected;
    for (int index : {101, 1,   2,   3,  4,   0,  102, 5,  6,  7,   10, 103, 8,   9,
                      17,  106, 107, 14, 104, 11, 105, 12, 13, 109, 16, 99,  108, 15}) {
        expected.push_back(&Main->Btn(index));
    }
    for (int index : {0, 1, 2}) {
        expected.push_back(&Main->Banner(index));
    }
    expected.push_back(Main->Lng);
    for (int index : {3, 1, 0, 2}) {
        expected.push_back(&Main->BtnCfg(index));
    }
    EXPECT_EQ(order, expected);
    // The update button joins the row it sits in once an update waits.
    UpdateAvailable = true;
    const std::vector<platform::Control*> withUpdate = PanelFocusOrder();
    ASSERT_EQ(withUpdate.size(), expected.size() + 1);
    EXPECT_EQ(withUpdate[11], Main->BtnUpd);
    UpdateAvailable = false;
}

TEST_F(KeyboardTest, ReturnOpensTabWalksEscapeClosesAndTheMarkFollowsTheKeys) {
    // Closed: Tab does nothing, Return opens with the first button focused and marked.
    Main->picShape(0).SetFocus();
    Key(KeyTab);
    EXPECT_EQ(CurrentShape, 0);
    EXPECT_TRUE(Marked().empty());
    Key(KeyReturn);
    ASSERT_EQ(CurrentShape, 1);
    EXPECT_TRUE(Main->Btn(101).HasFocus());
    EXPECT_EQ(Marked(), (std::vector<const platform::PictureBox*>{&Main->Btn(101)}));
    EXPECT_EQ(Main->Btn(101).GetFocusMark(), PanelFocusMark());

    Key(KeyTab);
    Key(KeyRight);
    EXPECT_TRUE(Main->Btn(2).HasFocus());
    Key(KeyTab, 1);
    EXPECT_TRUE(Main->Btn(1).HasFocus());
    EXPECT_EQ(Marked(), (std::vector<const platform::PictureBox*>{&Main->Btn(1)}));
    // Back from the first: around to the last configuration button.
    Key(KeyUp);
    Key(KeyLeft);
    EXPECT_TRUE(Main->BtnCfg(2).HasFocus());
    // Into the list and out of it again: the list shows its own focus, no button is marked.
    Key(KeyTab, 1);
    Key(KeyTab, 1);
    Key(KeyTab, 1);
    Key(KeyTab, 1);
    EXPECT_TRUE(Main->Lng->HasFocus());
    EXPECT_TRUE(Marked().empty());
    Key(KeyTab);
    EXPECT_TRUE(Main->BtnCfg(3).HasFocus());

    Key(KeyTab);
    EXPECT_EQ(Marked(), (std::vector<const platform::PictureBox*>{&Main->BtnCfg(1)}));
    // The pointer over a button takes the focus and ends the mark.
    ButtonMouseMove(5);
    EXPECT_TRUE(Main->Btn(5).HasFocus());
    EXPECT_TRUE(Marked().empty());
    Key(KeyEscape);
    EXPECT_EQ(CurrentShape, 0);
    EXPECT_TRUE(Main->picShape(0).HasFocus());
    EXPECT_TRUE(Marked().empty());
    // Opened again by the mouse: no mark until a key is used.
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    EXPECT_TRUE(Marked().empty());
    Key(KeyTab);
    EXPECT_TRUE(Main->Btn(101).HasFocus());
    EXPECT_EQ(Marked().size(), 1u);
}

TEST_F(KeyboardTest, ReturnAndSpacePressTheFocusedControlAsItsClickDoes) {
    Main->picShape(0).SetFocus();
    Key(KeySpace);
    ASSERT_EQ(CurrentShape, 1);
    const bool onTop = Settings.WinOnTop;
    const bool sounds = Settings.PlaySnds;
    const auto face = Main->BtnCfg(0).ReadPixels();
    Main->BtnCfg(0).SetFocus();
    Key(KeyReturn);
    EXPECT_EQ(Settings.WinOnTop, !onTop);
    EXPECT_EQ(Main->Window->TopMost(), !onTop);
    EXPECT_NE(Main->BtnCfg(0).ReadPixels(), face);
    Key(KeyTab, 1);
    ASSERT_TRUE(Main->BtnCfg(1).HasFocus());
    Key(KeySpace);
    EXPECT_EQ(Settings.PlaySnds, !sounds);
    EXPECT_TRUE(Main->BtnCfg(1).HasFocus());

    // The position button goes to the next of the nine places, the focus staying on it.
    const struct { std::int16_t from, to; } places[] = {{2, 1}, {1, 0}, {0, 18}, {16, 34}, {32, 2}};
    Main->BtnCfg(3).SetFocus();
    for (const auto& p : places) {
        Settings.Position = p.from;
        Key(KeyReturn);
        EXPECT_EQ(Settings.Position, p.to) << p.from;
        EXPECT_TRUE(Main->BtnCfg(3).HasFocus());
    }

    // Return on the panel's empty skin or on a button without a program does nothing.
    Main->picShape(1).SetFocus();
    Key(KeyReturn);
    EXPECT_EQ(CurrentShape, 1);
}

}  // namespace
