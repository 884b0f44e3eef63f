// The window Main on the offscreen platform: its design, faces, placement, skins, blinking.
#include <QApplication>
#include <QFontInfo>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "app/main_window.h"
#include "app/program_state.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "digest/file_digest.h"
#include "internet/internet.h"
#include "lang/list_order.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "tests/support/temp_tree.h"
#include "tests/window/offscreen_app.h"
#include "window/faces.h"
#include "window/placement.h"
#include "window/shape.h"
#include "window/window_state.h"

using platform::Pointer;
using platform::Rgb;

namespace {

std::vector<std::uint32_t> Cell(const platform::PictureBox& strip, int cellX) {
    const std::vector<std::uint32_t> all = strip.ReadPixels();
    std::vector<std::uint32_t> cell;
    for (int y = 0; y < 32; ++y) {
        for (int x = cellX; x < cellX + 32; ++x) {
            cell.push_back(all[static_cast<std::size_t>(y) * strip.Width() + x]);
        }
    }
    return cell;
}

std::size_t DistinctColours(const std::vector<std::uint32_t>& pixels) {
    return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
}

class FormTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        window_ = std::make_unique<MainWindow>(OffscreenApplication());
    }
    void TearDown() override {
        window_.reset();
        TempTreeTest::TearDown();
    }
    MainForm& M() { return *Main; }
    // A press of the given button on the shape that is shown.
    void Press(int button) { ShapeMouseDown(CurrentShape, button, 0, 0, 0); }
    std::vector<platform::Rect> RunsOf(platform::PictureBox& picture) {
        return ShapeRuns(picture.ReadPixels(), picture.Width(), picture.Height(), TransparentColour,
                         0, 0);
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(FormTest, EveryControlHasItsDesignedPlaceAndSize) {
    struct Expected {
        platform::ControlArray<platform::PictureBox> MainForm::*array;
        int index, x, y, w, h;
    };
    const Expected boxes[] = {
        {&MainForm::picShape, 0, 0, 0, 68, 75},   {&MainForm::picShape, 1, 0, 0, 289, 447},
        {&MainForm::skin, 0, 8, 459, 289, 447},   {&MainForm::skin, 4, 111, 552, 289, 447},
        {&MainForm::icons, 0, 326, 190, 544, 32}, {&MainForm::icons, 1, 327, 228, 544, 32},
        {&MainForm::icons, 2, 328, 268, 96, 32},  {&MainForm::icons, 3, 327, 310, 96, 32},
        {&MainForm::icons, 4, 328, 350, 96, 32},  {&MainForm::Btn, 0, 183, 10, 32, 32},
        {&MainForm::Btn, 1, 43, 10, 32, 32},      {&MainForm::Btn, 10, 148, 45, 32, 32},
        {&MainForm::Btn, 17, 113, 80, 32, 32},    {&MainForm::Btn, 14, 242, 80, 32, 32},
        {&MainForm::Btn, 13, 148, 115, 32, 32},   {&MainForm::Btn, 15, 242, 150, 32, 32},
        {&MainForm::Btn, 99, 5, 150, 175, 32},    {&MainForm::Btn, 101, 5, 10, 32, 32},
        {&MainForm::Btn, 105, 78, 115, 32, 32},   {&MainForm::Btn, 106, 148, 80, 32, 32},
        {&MainForm::Btn, 108, 204, 150, 32, 32},  {&MainForm::Btn, 109, 204, 115, 32, 32},
        {&MainForm::Banner, 0, 2, 198, 275, 50},  {&MainForm::Banner, 1, 2, 250, 275, 50},
        {&MainForm::Banner, 2, 2, 302, 275, 50},  {&MainForm::BtnCfg, 3, 137, 368, 32, 32},
        {&MainForm::BtnCfg, 1, 172, 368, 32, 32}, {&MainForm::BtnCfg, 0, 207, 368, 32, 32},
        {&MainForm::BtnCfg, 2, 242, 368, 32, 32},
    };
    for (const Expected& e : boxes) {
        const platform::PictureBox& box = (M().*e.array)(e.index);
        SCOPED_TRACE(e.index);
        EXPECT_EQ(box.Left(), e.x);
        EXPECT_EQ(box.Top(), e.y);
        EXPECT_EQ(box.Width(), e.w);
        EXPECT_EQ(box.Height(), e.h);
    }
    EXPECT_EQ(M().Btn.Indexes().size(), 28u);
    EXPECT_EQ((platform::Rect{M().BtnUpd->Left(), M().BtnUpd->Top(), M().BtnUpd->Width(),
                              M().BtnUpd->Height()}),
              (platform::Rect{199, 57, 6, 6}));
    EXPECT_EQ(
        (platform::Rect{M().Lng->Left(), M().Lng->Top(), M().Lng->Width(), M().Lng->Height()}),
        (platform::Rect{10, 368, 118, 32}));
    EXPECT_EQ((platform::Rect{M().LblUpd->Left(), M().LblUpd->Top(), M().LblUpd->Width(),
                              M().LblUpd->Height()}),
              (platform::Rect{0, 6, 275, 33}));
    EXPECT_EQ(M().Window->InnerSize(), (platform::Size{301, 455}));
    // The panel's controls sit in the panel; the label in banner 2.
    EXPECT_EQ(dynamic_cast<QWidget*>(&M().Btn(5))->parentWidget(),
              dynamic_cast<QWidget*>(&M().picShape(1)));
    EXPECT_EQ(dynamic_cast<QWidget*>(M().LblUpd)->parentWidget(),
              dynamic_cast<QWidget*>(&M().Banner(2)));
}

TEST_F(FormTest, HiddenHoldersListsAndTimerAreAsDesigned) {
    for (int i : M().skin.Indexes()) {
        EXPECT_FALSE(M().skin(i).Visible());
        EXPECT_FALSE(M().skin(i).Enabled());
    }
    for (int i : M().icons.Indexes()) {
        EXPECT_FALSE(M().icons(i).Visible());
        EXPECT_FALSE(M().icons(i).Enabled());
    }
    EXPECT_EQ(M().skin.Indexes().size(), 5u);
    EXPECT_EQ(M().icons.Indexes().size(), 5u);
    EXPECT_FALSE(M().XFerLS->Visible());
    EXPECT_FALSE(M().XFerLS->Enabled());
    EXPECT_FALSE(M().picShape(0).Visible());
    EXPECT_FALSE(M().picShape(1).Visible());
    EXPECT_FALSE(M().LblUpd->Visible());
    EXPECT_EQ(M().LblUpd->Text(), "<update label>");
    EXPECT_FALSE(M().Tim->Enabled());
    EXPECT_EQ(M().Tim->Interval(), 10);
}

TEST_F(FormTest, ColoursTooltipsPointersAndFonts) {
    const platform::Colour olive = Rgb(128, 128, 0), yellow = Rgb(255, 255, 0);
    EXPECT_EQ(M().Btn(0).BackColour(), Rgb(192, 192, 192));
    EXPECT_EQ(M().Btn(104).BackColour(), Rgb(192, 192, 192));
    EXPECT_EQ(M().Btn(7).BackColour(), platform::SystemWindowColour());
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &M().Btn(99), &M().Banner(0), &M().Banner(2), M().LblUpd, M().Lng}) {
        EXPECT_EQ(c->BackColour(), olive);
        EXPECT_EQ(c->ForeColour(), yellow);
    }
    EXPECT_EQ(M().BtnUpd->BackColour(), Rgb(0, 128, 0));
    EXPECT_EQ(M().BtnCfg(3).ForeColour(), Rgb(64, 64, 0));

    EXPECT_EQ(M().picShape(0).ToolTip(), "Click to open menu");
    EXPECT_EQ(M().picShape(1).ToolTip(), "Click to close menu");
    for (int i = 101; i <= 109; ++i) {
        const std::string tip = M().Btn(i).ToolTip();
        ASSERT_GT(tip.size(), 2u);
        EXPECT_EQ(tip.front(), ' ');
        EXPECT_EQ(tip.back(), ' ');
        EXPECT_EQ(tip.find(' ', 1), tip.size() - 1) << tip;
    }
    EXPECT_NE(M().Banner(0).ToolTip(), M().Banner(1).ToolTip());
    EXPECT_EQ(M().Banner(2).ToolTip(), "");
    EXPECT_EQ(M().Btn(3).ToolTip(), "");

    EXPECT_EQ(M().picShape(0).GetPointer(), Pointer::UpHand);
    EXPECT_EQ(M().picShape(1).GetPointer(), Pointer::UpHand);
    EXPECT_EQ(M().Btn(99).GetPointer(), Pointer::DiagonalHand);
    EXPECT_EQ(M().Banner(2).GetPointer(), Pointer::DiagonalHand);
    EXPECT_EQ(M().Banner(0).GetPointer(), Pointer::Default);
    EXPECT_EQ(M().BtnCfg(3).GetPointer(), Pointer::CrossHair);
    EXPECT_EQ(M().Btn(1).GetPointer(), Pointer::Default);
    // The hands come from the program's pointer pictures, with their hot spots.
    const QCursor up = dynamic_cast<QWidget*>(&M().picShape(0))->cursor();
    const QCursor diagonal = dynamic_cast<QWidget*>(&M().Btn(99))->cursor();
    EXPECT_EQ(up.shape(), Qt::BitmapCursor);
    EXPECT_EQ(up.hotSpot(), QPoint(6, 0));
    EXPECT_EQ(diagonal.hotSpot(), QPoint(1, 3));
    EXPECT_EQ(dynamic_cast<QWidget*>(&M().BtnCfg(3))->cursor().shape(), Qt::CrossCursor);

    // "MS Sans Serif" is not installed: its metric-compatible stand-in is used, 13 pixels high.
    for (platform::Control* c :
         std::initializer_list<platform::Control*>{&M().Btn(99), &M().Banner(1), M().LblUpd}) {
        const QFontInfo info(dynamic_cast<QWidget*>(c)->font());
        EXPECT_EQ(info.family(), "Liberation Sans");
        EXPECT_EQ(info.pixelSize(), 13);
    }
}

TEST_F(FormTest, PicturesHaveTheirDesignedSizes) {
    EXPECT_EQ(M().picShape(0).Width(), 68);
    EXPECT_EQ(M().picShape(0).Height(), 75);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(M().skin(i).Width(), 289);
        EXPECT_EQ(M().skin(i).Height(), 447);
        // A real picture, not an empty surface.
        EXPECT_GT(DistinctColours(M().skin(i).ReadPixels()), 2u);
    }
    EXPECT_GT(DistinctColours(M().icons(4).ReadPixels()), 2u);
    EXPECT_GT(DistinctColours(M().Banner(0).ReadPixels()), 2u);
}

TEST_F(FormTest, StartUpShowsTheClosedShapeDockedWithFixedFacesAndTheTimer) {
    ASSERT_TRUE(MainLoad());
    EXPECT_EQ(CurrentShape, 0);
    EXPECT_TRUE(M().picShape(0).Visible());
    EXPECT_FALSE(M().picShape(1).Visible());
    EXPECT_FALSE(M().Lng->Visible());
    EXPECT_EQ(ToggleSound, 3);
    EXPECT_TRUE(M().Tim->Enabled());
    // The open panel holds the skin of SkinMode.
    EXPECT_EQ(M().picShape(1).ReadPixels(), M().skin(Settings.SkinMode).ReadPixels());
    // The fixed faces.
    const auto link = Cell(M().icons(4), 32);
    for (int i = 101; i <= 109; ++i) {
        EXPECT_EQ(M().Btn(i).ReadPixels(), link) << i;
    }
    EXPECT_EQ(M().Btn(0).ReadPixels(), Cell(M().icons(4), 0));
    EXPECT_NE(link, Cell(M().icons(4), 0));
    // The settings are applied: sounds on, not above other windows.
    EXPECT_EQ(M().BtnCfg(1).ReadPixels(), Cell(M().icons(3), 32));
    EXPECT_EQ(M().BtnCfg(0).ReadPixels(), Cell(M().icons(2), 0));
    EXPECT_FALSE(M().Window->TopMost());
    // Docked top right of the work area, pointer on the emblem.
    const platform::Rect area = platform::WorkArea();
    const platform::Point place = M().Window->Place();
    EXPECT_EQ(place.x, area.right - 68 - 10);
    EXPECT_EQ(place.y, 10);
    EXPECT_EQ(platform::CursorPos(), (platform::Point{place.x + 28, place.y + 30}));
    // The window takes the emblem's outline.
    EXPECT_EQ(M().Window->Region(), RunsOf(M().picShape(0)));
}

TEST_F(FormTest, StartUpListsTheLanguagesAndSelectsTheCurrentOneSilently) {
    int clicks = 0;
    M().Lng->OnClick([&]() { clicks += SelectingLanguage ? 0 : 1; });
    ASSERT_TRUE(MainLoad());
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::ToNativePath(LanguagesFolder))) {
        if (entry.path().extension() == ".lng") {
            names.push_back(" " + entry.path().stem().string());
        }
    }
    ASSERT_GE(names.size(), 2u);
    ASSERT_EQ(M().Lng->Count(), static_cast<int>(names.size()));
    for (int i = 1; i < M().Lng->Count(); ++i) {
        EXPECT_LT(CompareListTexts(M().Lng->Item(i - 1), M().Lng->Item(i)), 0);
    }
    EXPECT_EQ(M().Lng->Item(M().Lng->SelectedIndex()), " English");
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(SelectingLanguage);
    // The progress of downloads and digests goes to the update label.
    EXPECT_EQ(DownloadProgressLabel, M().LblUpd);
    EXPECT_EQ(DigestProgressLabel, M().LblUpd);
}

TEST_F(FormTest, DetectionPaintsTheProgramFacesOnTheButtons) {
    // No program is installed in a fresh account: every button shows its faded face.
    for (std::int16_t n = 1; n <= 17; ++n) {
        DetectProgram(n);
    }
    for (int n = 1; n <= 17; ++n) {
        EXPECT_EQ(M().Btn(n).ReadPixels(), Cell(M().icons(0), (n - 1) * 32)) << n;
        EXPECT_EQ(M().Btn(n).GetPointer(), Pointer::NoDrop) << n;
    }
    EXPECT_NE(Cell(M().icons(0), 0), Cell(M().icons(0), 32));
    EXPECT_NE(Cell(M().icons(0), 0), Cell(M().icons(1), 0));
}

TEST_F(FormTest, LeftPressesOpenAndCloseAndFacesSurvive) {
    ASSERT_TRUE(MainLoad());
    DetectProgram(9);
    const auto quit = M().Btn(0).ReadPixels();
    const auto link = M().Btn(105).ReadPixels();
    const auto program = M().Btn(9).ReadPixels();
    Press(platform::LeftButton);
    EXPECT_EQ(CurrentShape, 1);
    EXPECT_TRUE(M().picShape(1).Visible());
    EXPECT_FALSE(M().picShape(0).Visible());
    EXPECT_TRUE(M().Lng->Visible());
    EXPECT_EQ(M().Window->Region(), RunsOf(M().picShape(1)));
    const platform::Point place = M().Window->Place();
    EXPECT_EQ(platform::CursorPos(), (platform::Point{place.x + 249, place.y + 30}));
    // Docked on the right, both shapes share their right edge.
    EXPECT_EQ(place.x + 289, platform::WorkArea().right - 10);

    Press(platform::LeftButton);
    EXPECT_EQ(CurrentShape, 0);
    EXPECT_FALSE(M().Lng->Visible());
    Press(platform::LeftButton);
    EXPECT_EQ(M().Btn(0).ReadPixels(), quit);
    EXPECT_EQ(M().Btn(105).ReadPixels(), link);
    EXPECT_EQ(M().Btn(9).ReadPixels(), program);
}

TEST_F(FormTest, OtherButtonsCycleTheSkinsOnlyWhileOpen) {
    ASSERT_TRUE(MainLoad());
    Press(platform::RightButton);  // closed: nothing
    EXPECT_EQ(CurrentShape, 0);
    EXPECT_EQ(Settings.SkinMode, 0);
    Press(platform::LeftButton);
    ToggleSound = 0;
    // The skins are decoded when first given to the panel and let go once it shows another:
    // decoded again, each is still its own picture.
    std::vector<std::vector<std::uint32_t>> decoded;
    for (int skin = 0; skin < 5; ++skin) {
        decoded.push_back(M().skin(skin).ReadPixels());
        ASSERT_NE(std::count(decoded.back().begin(), decoded.back().end(), 0u),
                  static_cast<std::ptrdiff_t>(decoded.back().size()));
    }
    const int expected[] = {1, 2, 3, 4, 0, 1, 2};
    for (int skin : expected) {
        Press(skin % 2 ? platform::MiddleButton : platform::RightButton);
        EXPECT_EQ(Settings.SkinMode, skin);
        EXPECT_EQ(CurrentShape, 1);
        EXPECT_EQ(ToggleSound, 3);
        EXPECT_EQ(M().picShape(1).ReadPixels(), decoded[static_cast<std::size_t>(skin)]);
        EXPECT_EQ(M().skin(skin).ReadPixels(), decoded[static_cast<std::size_t>(skin)]);
        EXPECT_EQ(M().Window->Region(), RunsOf(M().skin(skin)));
    }
    // The skins differ, so their outlines do too.
    EXPECT_NE(RunsOf(M().skin(0)), RunsOf(M().skin(3)));
}

TEST_F(FormTest, SkipPointerMoveSparesThePointerOnceAndIsCleared) {
    ASSERT_TRUE(MainLoad());
    platform::SetCursorPos(3, 4);
    SkipPointerMove = true;
    Press(platform::LeftButton);
    EXPECT_FALSE(SkipPointerMove);
    EXPECT_EQ(platform::CursorPos(), (platform::Point{3, 4}));
    EXPECT_EQ(CurrentShape, 1);
    Press(platform::LeftButton);
    const platform::Point place = M().Window->Place();
    EXPECT_EQ(platform::CursorPos(), (platform::Point{place.x + 28, place.y + 30}));
}

TEST_F(FormTest, DockingGivesTheShownShapeTheFocusWhenItCanTakeIt) {
    ASSERT_TRUE(MainLoad());
    M().Window->Show();
    Press(platform::LeftButton);
    // The toggle docks before it shows the new shape, so the focus cannot go there yet.
    EXPECT_FALSE(M().picShape(1).HasFocus());
    M().BtnCfg(2).SetFocus();
    DockWindow();
    EXPECT_TRUE(M().picShape(1).HasFocus());
    M().BtnCfg(2).SetFocus();
    SkipPointerMove = true;
    DockWindow();
    EXPECT_TRUE(M().BtnCfg(2).HasFocus());
}

TEST(DockPlace, FollowsThePositionOnTheWorkArea) {
    const platform::Rect screen{0, 0, 1024, 738};
    const platform::Rect topBar{0, 30, 1024, 768};
    struct Case {
        platform::Rect area;
        std::int16_t position;
        int w, h;
        double x, y;
    };
    const Case cases[] = {
        // The worked example: 15360 - 1020 - 150 and 150 twips.
        {screen, 0, 68, 75, 14190, 150},
        {screen, 1, 68, 75, (15361 - 1020) / 2.0, 150},
        {screen, 2, 68, 75, 150, 150},
        {screen, 16, 289, 447, 15360 - 4335 - 150, (11071 - 6705) / 2.0},
        {screen, 33, 289, 447, (15361 - 4335) / 2.0, 11070 - 6705 - 150},
        // A number out of range docks at the nearest place: left, bottom.
        {screen, 3, 68, 75, 150, 150},
        {screen, 48, 68, 75, 14190, 11070 - 1125 - 150},
        // Task bar along the top: every place keeps off it, the top ones too.
        {topBar, 34, 68, 75, 150, 11520 - 1125 - 150},
        {topBar, 0, 68, 75, 14190, 450 + 150},
        {topBar, 17, 68, 75, (15361 - 1020) / 2.0, 450 + (11521 - 450 - 1125) / 2.0},
        // The primary screen right of another one, and below another one: the left and top
        // places are on it, not at the desktop's origin.
        {{1024, 0, 2048, 768}, 2, 68, 75, 15360 + 150, 150},
        {{1024, 0, 2048, 768}, 34, 68, 75, 15360 + 150, 11520 - 1125 - 150},
        {{0, 768, 1024, 1536}, 0, 68, 75, 14190, 11520 + 150},
        {{0, 768, 1024, 1536}, 2, 68, 75, 150, 11520 + 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const DockingPlace place = DockingPlace::FromPosition(c.position);
        const TwipPoint p = DockPlaceInTwips(place, c.area, c.w, c.h, 15, 15);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
        // In pixels: the same corner, a half rounded to the even neighbour.
        EXPECT_EQ(DockPlace(place, c.area, c.w, c.h, 15, 15),
                  (platform::Point{static_cast<int>(std::nearbyint(c.x / 15)),
                                   static_cast<int>(std::nearbyint(c.y / 15))}));
    }
    // Work area edges in twips are rounded, a half to the even neighbour.
    const DockingPlace topRight = DockingPlace::FromPosition(0);
    const DockingPlace bottomRight = DockingPlace::FromPosition(32);
    const TwipPoint p = DockPlaceInTwips(topRight, {0, 0, 1001, 700}, 10, 10, 7.5, 7.5);
    EXPECT_DOUBLE_EQ(p.x, 7508 - 75 - 150);  // 1001 * 7.5 = 7507.5 gives 7508
    const TwipPoint q = DockPlaceInTwips(bottomRight, {0, 0, 1000, 701}, 10, 10, 7.5, 7.5);
    EXPECT_DOUBLE_EQ(q.y, 5258 - 75 - 150);  // 5257.5 gives 5258
    const TwipPoint r = DockPlaceInTwips(bottomRight, {0, 0, 1000, 703}, 10, 10, 7.5, 7.5);
    EXPECT_DOUBLE_EQ(r.y, 5272 - 75 - 150);  // 5272.5 gives 5272
    // At 12 twips a pixel (120 dpi) the 150-twip margin is 12.5 pixels: the corner lands
    // where the twips put it, halves to the even pixel (11730 / 12 = 977.5 gives 978,
    // 150 / 12 = 12.5 gives 12, 11754 / 12 = 979.5 gives 980), not 10 pixels off the edge.
    EXPECT_EQ(DockPlace(topRight, {0, 0, 1000, 700}, 10, 10, 12, 12), (platform::Point{978, 12}));
    EXPECT_EQ(DockPlace(topRight, {0, 0, 1001, 700}, 9, 10, 12, 12).x, 980);
}

TEST_F(FormTest, DockingMovesTheWindowToWholePixels) {
    ASSERT_TRUE(MainLoad());
    const platform::Rect area = platform::WorkArea();
    Settings.Position = 34;
    DockWindow();
    EXPECT_EQ(M().Window->Place(), (platform::Point{10, area.bottom - 75 - 10}));
    Settings.Position = 17;
    DockWindow();
    EXPECT_EQ(M().Window->Place(), DockPlace(DockingPlace::FromPosition(17), area, 68, 75, 15, 15));
}

TEST_F(FormTest, UpdateButtonBlinksOnlyWhileAnUpdateWaits) {
    const platform::Colour green = Rgb(0, 128, 0), red = Rgb(255, 0, 0), black = Rgb(0, 0, 0);
    for (int tick = 1; tick <= 200; ++tick) {
        TimerTick();
    }
    EXPECT_EQ(M().BtnUpd->BackColour(), green);
    EXPECT_EQ(BlinkCounter, 0);  // 2000 ms: twice round

    ResetProgramState();
    UpdateAvailable = true;
    std::vector<platform::Colour> seen;
    for (int tick = 1; tick <= 100; ++tick) {
        TimerTick();
        seen.push_back(M().BtnUpd->BackColour());
        EXPECT_EQ(BlinkCounter, (tick * 10) % 1000);
    }
    EXPECT_EQ(seen[23], green);  // tick 24
    EXPECT_EQ(seen[24], red);    // tick 25: the first change
    EXPECT_EQ(seen[48], red);
    EXPECT_EQ(seen[49], black);  // tick 50
    EXPECT_EQ(seen[74], red);    // tick 75
    EXPECT_EQ(seen[99], black);  // tick 100, the counter back at 0
}

TEST_F(FormTest, TheTimerIsWokenExactlyForTheTicksThatMayBlink) {
    // Without an update no tick changes anything, so none is announced.
    EXPECT_EQ(TicksToBlinkMoment(), 0);
    // From any counter, the ticks before the announced one never reach a blink moment, and
    // the announced one does.
    UpdateAvailable = true;
    for (const std::int16_t start : {0, 10, 240, 250, 990, 995, 5, -20, 32767}) {
        SCOPED_TRACE(start);
        BlinkCounter = start;
        const int ahead = TicksToBlinkMoment();
        for (int tick = 1; tick < ahead; ++tick) {
            TimerTick();
            ASSERT_NE(BlinkCounter % 250, 0) << "tick " << tick << " of " << ahead;
        }
        TimerTick();
        EXPECT_EQ(BlinkCounter % 250, 0);
    }
    BlinkCounter = 0;
    EXPECT_EQ(TicksToBlinkMoment(), 25);  // the first change comes at the 25th tick
}

// Runs the application's events until done() holds, at most ms milliseconds.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        OffscreenApplication().ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(FormTest, ASleepingTimerRaisesEveryTickInGroupsNeverEarly) {
    using Clock = std::chrono::steady_clock;
    platform::Timer& timer = M().Window->AddTimer();
    timer.SetInterval(10);
    std::vector<Clock::time_point> ticks;
    int asked = 0;
    timer.OnTimer([&] { ticks.push_back(Clock::now()); });
    timer.SetTicksUntilNeeded([&] {
        ++asked;
        return 5;
    });
    const Clock::time_point start = Clock::now();
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 30; }));
    timer.SetEnabled(false);
    EXPECT_EQ(timer.Interval(), 10);
    // Whole groups of five, one wake-up each (asked once at the start and after each group).
    EXPECT_EQ(ticks.size() % 5, 0u);
    EXPECT_EQ(static_cast<int>(ticks.size()), 5 * (asked - 1));
    // The 30th tick is due 300 ms after the start, and none comes before its time.
    EXPECT_GE(ticks[29] - start, std::chrono::milliseconds(290));

    // A handler that stops the timer ends the group there.
    int seen = 0;
    timer.OnTimer([&] {
        if (++seen == 3) {
            timer.SetEnabled(false);
        }
    });
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return seen >= 3; }));
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(FormTest, TheIdleTimerSleepsAndAnUpdateFoundLaterBlinksInPhase) {
    using Clock = std::chrono::steady_clock;
    const platform::Colour green = Rgb(0, 128, 0), red = Rgb(255, 0, 0), black = Rgb(0, 0, 0);
    const Clock::time_point beforeLoad = Clock::now();
    ASSERT_TRUE(MainLoad());
    const Clock::time_point afterLoad = Clock::now();
    ASSERT_TRUE(M().Tim->Enabled());
    // Nothing to blink, closed and then open: not one tick wakes the program.
    PumpUntil([] { return false; }, 300);
    ShapeMouseDown(0, 1, 0, 0, 0);
    ASSERT_EQ(CurrentShape, 1);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(BlinkCounter, 0);
    EXPECT_EQ(M().BtnUpd->BackColour(), green);
    EXPECT_TRUE(M().Tim->Enabled());

    // The update list arrives: the counter first catches up with the ticks slept through.
    const Clock::time_point beforeFound = Clock::now();
    SetUpdateAvailable(true);
    const Clock::time_point afterFound = Clock::now();
    const auto ticks = [](Clock::duration d) {
        return static_cast<int>(d / std::chrono::milliseconds(10));
    };
    bool inPhase = false;
    for (int k = ticks(beforeFound - afterLoad) - 1; k <= ticks(afterFound - beforeLoad) + 1; ++k) {
        inPhase = inPhase || BlinkCounter == k * 10 % 1000;
    }
    EXPECT_TRUE(inPhase) << BlinkCounter;
    EXPECT_EQ(M().BtnUpd->BackColour(), green);

    std::vector<std::pair<platform::Colour, int>> changes;
    std::vector<Clock::time_point> when;
    platform::Colour last = green;
    ASSERT_TRUE(PumpUntil([&] {
        if (M().BtnUpd->BackColour() != last) {
            last = M().BtnUpd->BackColour();
            changes.emplace_back(last, BlinkCounter);
            when.push_back(Clock::now());
        }
        return changes.size() >= 3;
    }));
    M().Tim->SetEnabled(false);
    // Red first, then black and red again, each on a blink moment, 25 ticks apart, and none
    // before its time on the rhythm the timer kept since start-up (under a second has passed).
    EXPECT_EQ(changes[0].first, red);
    EXPECT_EQ(changes[1].first, black);
    EXPECT_EQ(changes[2].first, red);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].second % 250, 0) << "change " << i;
        if (i > 0) {
            EXPECT_EQ((changes[i].second - changes[i - 1].second + 1000) % 1000, 250);
        }
    }
    const int firstTick = changes[0].second == 0 ? 100 : changes[0].second / 10;
    EXPECT_GE(when[0] - beforeLoad, std::chrono::milliseconds(10 * firstTick - 1));

    // The list changes again to nothing listed: the timer goes back to sleep.
    SetUpdateAvailable(false);
    M().Tim->SetEnabled(true);
    const std::int16_t sleeping = BlinkCounter;
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(BlinkCounter, sleeping);
}

TEST(ShapeRuns, EachRunOfNonKeyPixelsIsOneRectangle) {
    const std::uint32_t key = 0x030201;  // red 3, green 2, blue 1 in blue-green-red order
    const std::uint32_t other = 0x112233;
    struct Case {
        std::vector<std::uint32_t> pixels;
        int w, h;
        std::vector<platform::Rect> runs;
    };
    const Case cases[] = {
        {{key, other, key}, 3, 1, {{1, 0, 2, 1}}},
        {{key, other, other}, 3, 1, {{1, 0, 3, 1}}},  // a run reaching the right edge
        {{other, key, other}, 3, 1, {{0, 0, 1, 1}, {2, 0, 3, 1}}},
        {{key, key, key, key}, 2, 2, {}},
        // The reserved byte does not count; a near-key colour is opaque.
        {{0xFF000000u | key, 0x030200, key}, 3, 1, {{1, 0, 2, 1}}},
        {{other, key, key, other}, 2, 2, {{0, 0, 1, 1}, {1, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapeRuns(c.pixels, c.w, c.h, TransparentColour, 0, 0), c.runs);
    }
    EXPECT_EQ(ShapeRuns({other}, 1, 1, TransparentColour, 5, 7),
              (std::vector<platform::Rect>{{5, 7, 6, 8}}));
    EXPECT_TRUE(ShapeRuns({other}, 2, 2, TransparentColour, 0, 0).empty());  // short buffer
    EXPECT_EQ(SplitColour(TransparentColour), (ColourBytes{3, 2, 1}));
    EXPECT_EQ(SplitColour(0x00ABCDEF), (ColourBytes{0xEF, 0xCD, 0xAB}));
}

TEST_F(FormTest, ShapeWindowSetsTheRunsOrNoRegionAtAll) {
    platform::PictureBox& box = M().picShape(0);
    // An all-key picture leaves the window rectangular.
    box.SetBackColour(static_cast<platform::Colour>(TransparentColour));
    box.ClearPicture();
    M().Window->SetRegion({{0, 0, 1, 1}});
    ShapeWindow(box, TransparentColour);
    EXPECT_TRUE(M().Window->Region().empty());
    // A colour one step from the key is opaque: one run per row.
    box.SetBackColour(Rgb(3, 2, 0));
    box.ClearPicture();
    ShapeWindow(box, TransparentColour);
    const std::vector<platform::Rect> full = M().Window->Region();
    ASSERT_EQ(full.size(), 75u);
    EXPECT_EQ(full[0], (platform::Rect{0, 0, 68, 1}));
    EXPECT_EQ(full[74], (platform::Rect{0, 74, 68, 75}));
    // A key-coloured dot is a hole: its row splits in two.
    box.SetForeColour(static_cast<platform::Colour>(TransparentColour));
    box.SetFillColour(static_cast<platform::Colour>(TransparentColour));
    box.FillCircle(10, 20, 2);
    ShapeWindow(box, TransparentColour);
    const std::vector<platform::Rect> holed = M().Window->Region();
    EXPECT_EQ(holed, RunsOf(box));
    EXPECT_GT(holed.size(), 75u);
    EXPECT_NE(std::find(holed.begin(), holed.end(), platform::Rect{0, 20, 8, 21}), holed.end());
}

TEST_F(FormTest, ListsKeepTheProgramsOrderAndRaiseClickOnSelection) {
    platform::ListBox& list = *M().Lng;
    int clicks = 0;
    list.OnClick([&]() { ++clicks; });
    for (const char* name : {" Français", " English", " deutsch", " Español", " Dansk"}) {
        list.Add(name);
    }
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Item(0), " Dansk");
    EXPECT_EQ(list.Item(1), " deutsch");
    EXPECT_EQ(list.Item(2), " English");
    EXPECT_EQ(list.Item(3), " Español");
    EXPECT_EQ(list.Item(4), " Français");
    EXPECT_EQ(list.Item(5), "");
    EXPECT_EQ(list.Item(-1), "");
    EXPECT_EQ(list.SelectedIndex(), -1);
    list.Select(2);
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_EQ(clicks, 1);
    list.Select(9);
    EXPECT_EQ(list.SelectedIndex(), -1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), -1);
}

TEST_F(FormTest, DrawingStaysOnTheSurfaceAndTextIsMeasured) {
    platform::PictureBox& contact = M().Btn(99);
    const platform::Size size = contact.MeasureText("Stitch");
    EXPECT_GT(size.width, 20);
    EXPECT_GE(size.height, 13);
    contact.ClearPicture();
    const auto blank = contact.ReadPixels();
    EXPECT_EQ(DistinctColours(blank), 1u);
    EXPECT_EQ(blank[0], 0x808000u);  // olive in the bitmap layout
    contact.DrawText(10, 5, "Stitch");
    contact.MakeDrawingThePicture();
    const auto drawn = contact.ReadPixels();
    EXPECT_NE(drawn, blank);
    EXPECT_GT(
        std::count_if(drawn.begin(), drawn.end(), [](std::uint32_t p) { return p != 0x808000u; }),
        10);
    contact.ClearPicture();
    EXPECT_EQ(contact.ReadPixels(), blank);
}

}  // namespace
