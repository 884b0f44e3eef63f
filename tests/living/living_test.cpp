// Applying the settings to the window and the configuration buttons and language list, on the
// real form under the offscreen platform, with small language files of the test's own.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>

#include "app/apply_settings.h"
#include "app/config_handlers.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "internet/internet.h"
#include "lang/load_language.h"
#include "lang/message_numbers.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "registry/registry.h"
#include "tests/support/pulse_session.h"
#include "tests/support/temp_tree.h"
#include "window/placement.h"
#include "window/window_state.h"

namespace {

// The one form application for the whole run: Application() creates it on first use and
// QtEnvironment::TearDown destroys it.
std::unique_ptr<platform::FormApplication> application;

// The application lives from the first test to the end of the run, and goes before the
// process's own teardown, which Qt does not survive.
class QtEnvironment : public ::testing::Environment {
  public:
    // gtest runs this teardown after the last test and before static destruction, so the
    // application is gone before the process's own teardown begins.
    void TearDown() override { application.reset(); }
};
::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Creates the application on the first call and returns the same object on every later one. The
// platform variable must be set before creation, because Qt picks its platform plugin when the
// application is constructed. argc and argv are static because a QApplication needs them to stay
// valid for its whole life.
platform::FormApplication& Application() {
    if (!application) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "living_test";
        static char* argv[] = {name, nullptr};
        application = platform::CreateFormApplication(argc, argv);
    }
    return *application;
}

// Colours in the 32-bit bitmap layout that ReadPixels gives.
constexpr std::uint32_t kOlivePixel = 0x808000;
// The fill and outline colours of the position marker; pixels are compared with these exactly.
constexpr std::uint32_t kMarkerFill = 0x008000;
constexpr std::uint32_t kMarkerEdge = 0x404000;

// Relative to the temporary tree. The tests check through Exists whether applying the settings
// created or removed this entry.
const char kAutostartFile[] = "home/.config/autostart/VelorinMenu.desktop";

// Keeps the low 16 bits as four upper-case hex digits: 10 gives "000A", and 0x1007 gives "1007".
// Four digits and the terminator fit in the eight bytes.
std::string Hex(int id) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", id & 0xFFFF);
    return text;
}

// A language whose every message reads its tag and number, followed by the placeholders the
// program fills in; messages 10 and 6, the printed captions, read as given.
std::string LanguageFile(const std::string& tag, const std::string& caption10,
                         const std::string& caption6) {
    // The first line names the tag, and every line ends in CR LF.
    std::string out = "; " + tag + "\r\n";
    // Each message is written as two lines: its id in hex, then its text.
    for (const UsedMessage& m : UsedMessages) {
        out += Hex(m.Id) + "\r\n";
        if (m.Id == 10) {
            out += caption10;
        } else if (m.Id == 6) {
            out += caption6;
        } else {
            // For example, tag "A" with message 0x1002 and no placeholders gives "A1002", and
            // message 7 with one placeholder gives "A0007 %1".
            out += tag + Hex(m.Id);
            for (int p = 1; p <= m.Placeholders; ++p) {
                out += " %" + std::to_string(p);
            }
        }
        out += "\r\n";
    }
    // The file closes with the id 7FFF on a line of its own, after all the messages.
    return out + "7FFF\r\n";
}

// The tooltip a language made by LanguageFile gives: padded with one space at each end.
std::string Tip(const std::string& tag, int id, const std::string& placeholder = "") {
    // Builds the tip expected from LanguageFile's text once the program has filled in the
    // placeholder. Tip("A", 3) is " A0003 ", and Tip("A", 7, contact) is " A0007 " followed by the
    // contact and a space.
    return " " + tag + Hex(id) + (placeholder.empty() ? "" : " " + placeholder) + " ";
}

// A catalogue name as shown: its doubled ampersands as one, between guillemets.
std::string ShownName(int n) {
    // n counts from 1, so program n is catalogue entry n - 1.
    std::string name = ProgramCatalogue[static_cast<std::size_t>(n - 1)].name;
    // Each match loses its first ampersand, and the search resumes one character later, so "&&&&"
    // becomes "&&" and not "&".
    for (std::size_t at = name.find("&&"); at != std::string::npos; at = name.find("&&", at + 1)) {
        name.erase(at, 1);
    }
    // These are the UTF-8 byte pairs for « and ».
    return "\xC2\xAB" + name + "\xC2\xBB";
}

// Copies a 32 by 32 block, row by row, from the top of the strip starting at column cellX; rows
// are Width() pixels apart. The callers pass 0, 32 or 64 to take one face out of an icon strip.
// The strip must be at least cellX + 32 wide and 32 high.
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

// The smallest rectangle holding every pixel that is not the background; empty when none.
platform::Rect Ink(const platform::PictureBox& box, std::uint32_t background) {
    const std::vector<std::uint32_t> pixels = box.ReadPixels();
    // Starts inverted (left = width, top = height, right = bottom = 0) so that the first pixel
    // found sets all four sides. Right and bottom are exclusive.
    platform::Rect ink{box.Width(), box.Height(), 0, 0};
    for (int y = 0; y < box.Height(); ++y) {
        for (int x = 0; x < box.Width(); ++x) {
            if (pixels[static_cast<std::size_t>(y) * box.Width() + x] != background) {
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
        }
    }
    // Right stays 0 only when every pixel matched the background.
    return ink.right == 0 ? platform::Rect{} : ink;
}

// Relies on this platform's controls being QWidget subclasses; the cast gives null for any other
// control.
QWidget* WidgetOf(platform::Control& control) {
    return dynamic_cast<QWidget*>(&control);
}

// Sends a mouse event to the control's widget at local (x, y), with the global position mapped
// from the widget. Only a press reports the button as held; a release reports none. sendEvent
// delivers the event synchronously, so the handlers have run by the time it returns.
void SendMouse(platform::Control& control, QEvent::Type type, int x, int y,
               Qt::MouseButton button = Qt::NoButton) {
    QWidget* widget = WidgetOf(control);
    const QPointF local(x, y);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Each test gets a fresh temporary tree and a new main window, three language files, Alpha loaded
// and selected in the list, every program detected, and the settings handlers wired.
class LivingTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        window_ = std::make_unique<MainWindow>(Application());
        TwipsPerPixelX = static_cast<float>(platform::TwipsPerPixelX());
        TwipsPerPixelY = static_cast<float>(platform::TwipsPerPixelY());
        // Both folders lie inside the temporary tree, so the language files written below are the
        // only ones the program finds.
        LanguagesFolder = Module("Languages");
        SoundsFolder = Module("Sounds");  // no sound files: clicks are silent and immediate
        WriteFile("Languages/Alpha.lng", LanguageFile("A", "Write to us about anything at all",
                                                      "Happy stitching to every stitcher"));
        WriteFile("Languages/Beta.lng", LanguageFile("B", "Hi", "Yo"));
        WriteFile("Languages/English.lng", LanguageFile("E", "Write", "Stitch"));
        // Alpha is loaded before the list is filled, so every text starts out in Alpha.
        Settings.Language = "Alpha";
        LoadLanguage();
        // Items carry the " " prefix passed here, which Entry matches as " " + name.
        ListLanguages(*M().Lng, " ");
        // The flag marks this selection as start-up's. It is also made before the handlers are
        // wired, so it reaches none of them.
        SelectingLanguage = true;
        M().Lng->Select(Entry("Alpha"));
        SelectingLanguage = false;
        // Programs are numbered from 1 to ProgramCount.
        for (std::int16_t n = 1; n <= ProgramCount; ++n) {
            DetectProgram(n);
        }
        WireSettingsHandlers(M());
    }
    void TearDown() override {
        // The window goes before the tree it reads from is removed.
        window_.reset();
        TempTreeTest::TearDown();
    }

    MainForm& M() { return *Main; }

    // Returns the list index of the language. When the language is missing, it records a failure
    // and returns -1, so the test goes on.
    int Entry(const std::string& language) {
        for (int i = 0; i < M().Lng->Count(); ++i) {
            if (M().Lng->Item(i) == " " + language) {
                return i;
            }
        }
        ADD_FAILURE() << language << " is not listed";
        return -1;
    }

    // Shows the window with the open panel, docked, as a user sees it.
    void OpenPanel() {
        // Gives picShape(1) the skin picture and shows the window. Then ToggleShape, starting from
        // shape 0 with sound toggling off, must switch to shape 1; the assertion ends the test if
        // it does not.
        M().picShape(1).SetPictureFrom(M().skin(0));
        M().Window->Show();
        CurrentShape = 0;
        ToggleSound = 0;
        ToggleShape();
        ASSERT_EQ(CurrentShape, 1);
    }

    // Every tooltip and picture of the window's controls, by name.
    std::map<std::string, std::pair<std::string, std::vector<std::uint32_t>>> Snapshot() {
        std::map<std::string, std::pair<std::string, std::vector<std::uint32_t>>> all;
        const std::pair<const char*, platform::ControlArray<platform::PictureBox>*> arrays[] = {
            {"Btn", &M().Btn},
            {"BtnCfg", &M().BtnCfg},
            {"Banner", &M().Banner},
            {"picShape", &M().picShape}};
        for (const auto& [name, array] : arrays) {
            for (int i : array->Indexes()) {
                platform::PictureBox& box = (*array)(i);
                all[name + std::to_string(i)] = {box.ToolTip(), box.ReadPixels()};
            }
        }
        all["BtnUpd"] = {M().BtnUpd->ToolTip(), M().BtnUpd->ReadPixels()};
        all["Lng"] = {M().Lng->ToolTip(), {}};
        return all;
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(LivingTest, FullRefreshGivesEveryControlItsTextFromTheLanguage) {
    // Giving entry 4 a path makes program 4 the one present, so its button takes message 4 while
    // the others take message 5.
    ProgramEntry[4].Path = "C:\\Stitch\\Stitch.exe";
    ApplySettings(0);
    const std::string contact = MakerContact;
    EXPECT_NE(contact.find("@velorinmenu.com"), std::string::npos);
    // With no setting changed, the configuration tips are the defaults: 0x1002, 0x1003 and 0x1006.
    const std::pair<platform::Control*, std::string> cases[] = {
        {&M().Btn(0), Tip("A", 3)},
        {&M().picShape(0), Tip("A", 1)},
        {&M().picShape(1), Tip("A", 2)},
        {&M().Btn(99), Tip("A", 7, contact)},
        {&M().Banner(2), Tip("A", 7, contact)},
        {M().Lng, Tip("A", 0x1000)},
        {M().BtnUpd, Tip("A", 0x2000)},
        {&M().BtnCfg(0), Tip("A", 0x1002)},  // defaults: among the other windows,
        {&M().BtnCfg(1), Tip("A", 0x1003)},  // sounds on,
        {&M().BtnCfg(2), Tip("A", 0x1006)},  // not started at logon
        {&M().BtnCfg(3), Tip("A", 0x1007)},
    };
    for (const auto& [control, tip] : cases) {
        EXPECT_EQ(control->ToolTip(), tip);
    }
    // Buttons 1 to 17 are the catalogued programs, and only program 4 is present.
    for (int n = 1; n <= 17; ++n) {
        EXPECT_EQ(M().Btn(n).ToolTip(), Tip("A", n == 4 ? 4 : 5, ShownName(n))) << n;
    }
    // Vendor links and the two picture banners keep their own tips.
    EXPECT_EQ(M().Btn(101).ToolTip(), " www.velorinmenu.com ");
    EXPECT_EQ(M().Banner(0).ToolTip(), " www.velorinmenu.com/go/banner-ems ");

    // A second full refresh reads the update flag again and changes the update button's tip.
    UpdateAvailable = true;
    ApplySettings(0);
    EXPECT_EQ(M().BtnUpd->ToolTip(), Tip("A", 0x2001));
}

// What a screen reader is told of each control: its kind, its name in the chosen language
// (unpadded), a program's name and whether it is there, a setting's state.
TEST_F(LivingTest, FullRefreshTellsAScreenReaderEveryControlInTheLanguage) {
    using platform::AccessibleRole;
    ProgramEntry[4].Path = "C:\\Stitch\\Stitch.exe";
    const std::string contact = MakerContact;
    // Removes the single space Tip puts at each end, since accessible names are not padded.
    auto said = [](const std::string& tag, int id, const std::string& placeholder = "") {
        const std::string tip = Tip(tag, id, placeholder);
        return tip.substr(1, tip.size() - 2);
    };
    // Runs Alpha with sounds on, then Beta with sounds off. The sound button's checked state and
    // its message id must follow the setting in each round.
    for (const std::string tag : {"A", "B"}) {
        SCOPED_TRACE(tag);
        const bool alpha = tag == "A";
        // The printed captions name their panels.
        const std::string caption10 = alpha ? "Write to us about anything at all" : "Hi";
        const std::string caption6 = alpha ? "Happy stitching to every stitcher" : "Yo";
        Settings.Language = alpha ? "Alpha" : "Beta";
        LoadLanguage();
        Settings.PlaySnds = alpha;
        ApplySettings(0);
        const struct {
            platform::Control* control;
            AccessibleRole role;
            std::string name, description;
            bool available, checked;
        } cases[] = {
            {&M().Btn(0), AccessibleRole::Button, said(tag, 3), "", true, false},
            {&M().picShape(0), AccessibleRole::Button, said(tag, 1), "", true, false},
            {&M().picShape(1), AccessibleRole::Button, said(tag, 2), "", true, false},
            {&M().Btn(99), AccessibleRole::Text, caption10, said(tag, 7, contact), true, false},
            {&M().Banner(2), AccessibleRole::Text, caption6, said(tag, 7, contact), true, false},
            {M().Lng, AccessibleRole::List, said(tag, 0x1000), "", true, false},
            {M().BtnUpd, AccessibleRole::Button, said(tag, 0x2000), "", false, false},
            {&M().BtnCfg(0), AccessibleRole::CheckButton, said(tag, 0x1002), "", true, false},
            {&M().BtnCfg(1), AccessibleRole::CheckButton,
             said(tag, Settings.PlaySnds ? 0x1003 : 0x1004), "", true, Settings.PlaySnds},
            {&M().BtnCfg(3), AccessibleRole::Button, said(tag, 0x1007), "", true, false},
            {&M().Btn(1), AccessibleRole::Button, "Velorin Viewer & Converter",
             said(tag, 5, ShownName(1)), false, false},
            {&M().Btn(4), AccessibleRole::Button, ProgramCatalogue[3].name,
             said(tag, 4, ShownName(4)), true, false},
            {&M().Btn(101), AccessibleRole::Link, "www.velorinmenu.com", "", true, false},
            {&M().Banner(0), AccessibleRole::Link, "www.velorinmenu.com/go/banner-ems", "", true,
             false},
        };
        for (const auto& c : cases) {
            const platform::Accessible told = c.control->GetAccessible();
            SCOPED_TRACE(told.name);
            EXPECT_EQ(told.role, c.role);
            EXPECT_EQ(told.name, c.name);
            EXPECT_EQ(told.description, c.description);
            EXPECT_EQ(told.available, c.available);
            EXPECT_EQ(told.checked, c.checked);
        }
    }
}

TEST_F(LivingTest, ConfigurationFacesStackingAndAutorunFollowTheSettings) {
    // Covers all eight combinations: bit 0 is on top, bit 1 is sounds and bit 2 is autorun. For
    // example, bits = 5 means on top and autorun with sounds off.
    for (int bits = 0; bits < 8; ++bits) {
        Settings.WinOnTop = (bits & 1) != 0;
        Settings.PlaySnds = (bits & 2) != 0;
        Settings.AutoRun = (bits & 4) != 0;
        SCOPED_TRACE(bits);
        ApplySettings(0);
        const struct {
            int index;
            bool on;
            int cellX, tipOn, tipOff;
        } buttons[] = {{0, Settings.WinOnTop, 0, 0x1001, 0x1002},
                       {1, Settings.PlaySnds, 32, 0x1003, 0x1004},
                       {2, Settings.AutoRun, 64, 0x1005, 0x1006}};
        for (const auto& b : buttons) {
            // A switched-on button must show its own 32-pixel cell of icons(3), and a switched-off
            // one the same cell of icons(2).
            EXPECT_EQ(M().BtnCfg(b.index).ReadPixels(), Cell(M().icons(b.on ? 3 : 2), b.cellX))
                << b.index;
            EXPECT_EQ(M().BtnCfg(b.index).ToolTip(), Tip("A", b.on ? b.tipOn : b.tipOff));
        }
        EXPECT_EQ(M().Window->TopMost(), Settings.WinOnTop);
        EXPECT_EQ(Exists(kAutostartFile), Settings.AutoRun);
    }
    // The faces on and off differ, so the comparisons above could tell them apart.
    for (int cellX : {0, 32, 64}) {
        // Had the two strips matched in some cell, the face checks above would pass whatever the
        // setting was.
        EXPECT_NE(Cell(M().icons(3), cellX), Cell(M().icons(2), cellX));
    }
}

TEST_F(LivingTest, CaptionsArePrintedCentredAndALanguageSwitchLeavesNoTrace) {
    platform::PictureBox* const boxes[] = {&M().Btn(99), &M().Banner(2)};
    ApplySettings(0);
    std::map<platform::PictureBox*, platform::Rect> before;
    for (platform::PictureBox* box : boxes) {
        // The captions are drawn on the olive background, so any other pixel is ink.
        const platform::Rect ink = Ink(*box, kOlivePixel);
        ASSERT_GT(ink.right - ink.left, 60) << "the long caption is printed";
        // Centred across: the margins differ by no more than the glyphs' side bearings.
        EXPECT_LE(std::abs(ink.left - (box->Width() - ink.right)), 3);
        before[box] = ink;
    }

    // Beta's captions are "Hi" and "Yo", much shorter than Alpha's, so leftover Alpha pixels would
    // widen the ink.
    Settings.Language = "Beta";
    LoadLanguage();
    ApplySettings(0);
    const std::pair<platform::PictureBox*, std::string> shortCaptions[] = {{&M().Btn(99), "Hi"},
                                                                           {&M().Banner(2), "Yo"}};
    for (const auto& [box, text] : shortCaptions) {
        const platform::Rect ink = Ink(*box, kOlivePixel);
        const platform::Size size = box->MeasureText(text);
        // The centred rectangle of the measured text, using integer halving: a box 101 wide with
        // text 20 wide gives a slot from 40 to 60.
        const platform::Rect slot{(box->Width() - size.width) / 2,
                                  (box->Height() - size.height) / 2,
                                  (box->Width() - size.width) / 2 + size.width,
                                  (box->Height() - size.height) / 2 + size.height};
        // Only the new text shows, within its centred slot; nothing of the longer one is left.
        ASSERT_GT(ink.right, ink.left);
        EXPECT_GE(ink.left, slot.left);
        EXPECT_LE(ink.right, slot.right);
        EXPECT_GE(ink.top, slot.top);
        EXPECT_LE(ink.bottom, slot.bottom);
        // Under a third of the long caption's width, so nothing of the old caption remains beside
        // the new one.
        EXPECT_LT(ink.right - ink.left, (before[box].right - before[box].left) / 3);
        EXPECT_LE(std::abs(ink.left - (box->Width() - ink.right)), 3);
        EXPECT_EQ(box->ToolTip(), Tip("B", 7, MakerContact));
    }
}

TEST_F(LivingTest, LanguageListChangesEveryTextButNotWhileStartUpSelects) {
    ApplySettings(0);
    const auto alpha = Snapshot();

    // Start-up choosing the entry is not a user's choice.
    SelectingLanguage = true;
    M().Lng->Select(Entry("Beta"));
    SelectingLanguage = false;
    // The setting and every text stay Alpha, although the list now shows Beta.
    EXPECT_EQ(Settings.Language, "Alpha");
    EXPECT_EQ(Snapshot(), alpha);
    // Puts the list back on Alpha the same way, still without counting as a user's choice.
    SelectingLanguage = true;
    M().Lng->Select(Entry("Alpha"));
    SelectingLanguage = false;

    // A user's choice, made with the flag off, loads Beta and records it.
    M().Lng->Select(Entry("Beta"));
    EXPECT_EQ(Settings.Language, "Beta");
    const auto beta = Snapshot();
    for (const auto& [name, shown] : alpha) {
        const std::string& tip = beta.at(name).first;
        // Each tip that came from Alpha must now come from Beta; any other tip is left as it was.
        if (shown.first.starts_with(" A")) {
            EXPECT_TRUE(tip.starts_with(" B")) << name << ": " << tip;
        } else {
            EXPECT_EQ(tip, shown.first) << name;  // the vendors' own tips
        }
    }
    // The caption boxes are redrawn in the new language.
    EXPECT_NE(beta.at("Btn99").second, alpha.at("Btn99").second);
    EXPECT_NE(beta.at("Banner2").second, alpha.at("Banner2").second);

    // A language whose file went away after start-up: English, and so recorded.
    std::filesystem::remove(Native("Languages/Alpha.lng"));
    M().Lng->Select(Entry("Alpha"));
    EXPECT_EQ(Settings.Language, "English");
    EXPECT_EQ(M().picShape(0).ToolTip(), Tip("E", 1));
    EXPECT_EQ(M().BtnCfg(3).ToolTip(), Tip("E", 0x1007));
}

TEST_F(LivingTest, PositionOnlyRefreshTouchesNothingButThePositionButton) {
    ApplySettings(0);
    ASSERT_FALSE(Exists(kAutostartFile));
    const auto before = Snapshot();

    // Everything a full refresh would apply is changed first, so any of it leaking into a
    // position-only refresh would show in the snapshot.
    Settings.Language = "Beta";
    LoadLanguage();
    Settings.WinOnTop = true;
    Settings.AutoRun = true;
    Settings.PlaySnds = false;
    Settings.Position = 34;
    UpdateAvailable = true;
    // Both -1 and 5 are expected to act only on the position button.
    for (std::int16_t mode : {-1, 5}) {
        ApplySettings(mode);
        auto after = Snapshot();
        // That button is redrawn and takes its tip from the newly loaded language. Every other
        // control keeps the Alpha snapshot, and neither the stacking nor the autorun entry
        // changes.
        EXPECT_NE(after.at("BtnCfg3").second, before.at("BtnCfg3").second);
        EXPECT_EQ(after.at("BtnCfg3").first, Tip("B", 0x1007));
        after.erase("BtnCfg3");
        auto others = before;
        others.erase("BtnCfg3");
        EXPECT_EQ(after, others) << mode;
        EXPECT_FALSE(M().Window->TopMost());
        EXPECT_FALSE(Exists(kAutostartFile));
    }
}

TEST_F(LivingTest, PositionMarkerSitsAtThePlacesCentre) {
    // The position button's face without the marker, against which the drawn pixels are compared.
    const std::vector<std::uint32_t> plain = Cell(M().icons(4), 64);
    const struct {
        std::int16_t position;
        int x, y;
    } cases[] = {{0, 26, 5},   {34, 5, 26}, {17, 16, 16}, {1, 16, 5},  {2, 5, 5},
                 {16, 26, 16}, {18, 5, 16}, {32, 26, 26}, {33, 16, 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        Settings.Position = c.position;
        ApplySettings(-1);
        const std::vector<std::uint32_t> pixels = M().BtnCfg(3).ReadPixels();
        ASSERT_EQ(pixels.size(), plain.size());
        // The rows of the button's pixels are 32 wide.
        EXPECT_EQ(pixels[static_cast<std::size_t>(c.y) * 32 + c.x], kMarkerFill);
        int edge = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * 32 + x;
                const int dx = x - c.x, dy = y - c.y;
                if (pixels[at] != plain[at]) {
                    // Radius 4 with its one-pixel outline: nothing farther out.
                    EXPECT_LE(dx * dx + dy * dy, 25) << x << "," << y;
                }
                // Counts the outline pixels over the whole face.
                edge += pixels[at] == kMarkerEdge ? 1 : 0;
            }
        }
        EXPECT_GE(edge, 12);  // the outline in the fore colour
        EXPECT_EQ(M().BtnCfg(3).ToolTip(), Tip("A", 0x1007));
    }
}

TEST_F(LivingTest, PressOnThePositionButtonDocksToThePressedCell) {
    OpenPanel();
    const struct {
        int x, y;
        std::int16_t position;
    } cases[] = {
        {5, 5, 2},  {26, 26, 32}, {16, 16, 17}, {0, 31, 34}, {31, 0, 0},  {20, 11, 17},
        {10, 5, 0}, {21, 5, 0},   {5, 10, 2},   {5, 21, 2},  {10, 21, 0}, {9, 22, 34},
        {11, 9, 1}, {22, 20, 16}, {-1, 40, 0},  {16, 32, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // 48 is none of the nine places in the test's cases, so each case proves the press wrote a
        // value.
        Settings.Position = 48;  // no place: every case must set it
        ConfigMouseDown(3, platform::RightButton, 0, c.x, c.y);
        EXPECT_EQ(Settings.Position, c.position);
        const platform::Point place = M().Window->Place();
        // The window must stand exactly where DockPlace puts the chosen place, given the same work
        // area and sizes.
        EXPECT_EQ(place, DockPlace(DockingPlace::FromPosition(c.position), platform::WorkArea(),
                                   289, 447, TwipsPerPixelX, TwipsPerPixelY));
        // The pointer is back over the spot pressed, wherever the window went.
        EXPECT_EQ(platform::CursorPos(),
                  (platform::Point{place.x + 137 + c.x, place.y + 368 + c.y}));
        // The marker is redrawn at the new place. Position 32, for example, indexes markerY[2] =
        // 26 and markerX[0] = 26.
        const int markerX[3] = {26, 16, 5}, markerY[3] = {5, 16, 26};
        EXPECT_EQ(M().BtnCfg(3).ReadPixels()[static_cast<std::size_t>(
                      markerY[c.position / 16] * 32 + markerX[c.position & 15])],
                  kMarkerFill);
    }
    // Only the position button chooses a place.
    const platform::Point place = M().Window->Place();
    const std::int16_t position = Settings.Position;
    // These are the three other configuration buttons, pressed with the left button; the place
    // must stay as it is.
    for (int index : {0, 1, 2}) {
        ConfigMouseDown(index, platform::LeftButton, 0, 5, 5);
        EXPECT_EQ(Settings.Position, position);
        EXPECT_EQ(M().Window->Place(), place);
    }
}

TEST_F(LivingTest, ClicksSwitchTheirOwnSettingAndRefreshEverything) {
    ApplySettings(0);
    // The flags are indexed to line up with buttons 0 to 2; button 3 switches none of them.
    bool SettingsRecord::*const flags[3] = {&SettingsRecord::WinOnTop, &SettingsRecord::PlaySnds,
                                            &SettingsRecord::AutoRun};
    // Two rounds take each flag one way and then back.
    for (int round = 0; round < 2; ++round) {
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(std::to_string(round) + ":" + std::to_string(index));
            const SettingsRecord before = Settings;
            // The stale tip proves each click runs a full refresh, which rewrites every text.
            M().Btn(0).SetToolTip("stale");
            ConfigClick(index);
            for (int f = 0; f < 3; ++f) {
                // Only the flag whose index matches the clicked button flips.
                EXPECT_EQ(Settings.*flags[f], f == index ? !(before.*flags[f]) : before.*flags[f]);
            }
            EXPECT_EQ(Settings.Position, before.Position);
            EXPECT_EQ(M().Btn(0).ToolTip(), Tip("A", 3));
            EXPECT_EQ(M().Window->TopMost(), Settings.WinOnTop);
            EXPECT_EQ(Exists(kAutostartFile), Settings.AutoRun);
        }
    }
    // Nothing is saved until the program quits.
    for (const auto& file : std::filesystem::recursive_directory_iterator(Root())) {
        EXPECT_NE(file.path().filename(), "VelorinMenu.cfg");
    }
}

TEST_F(LivingTest, TheFormsEventsReachTheHandlers) {
    OpenPanel();
    ApplySettings(0);
    // The pointer moving over a button gives it the focus, whatever a click on it does.
    for (platform::PictureBox* box :
         {&M().Btn(99), &M().Btn(5), &M().Btn(104), &M().Btn(0), &M().BtnCfg(2), &M().BtnCfg(3)}) {
        // The move is sent to the widget with no press.
        SendMouse(*box, QEvent::MouseMove, 3, 3);
        EXPECT_TRUE(box->HasFocus()) << box->Left() << "," << box->Top();
    }

    // Press and release together make a click. On top starts off, so the click turns it on.
    SendMouse(M().BtnCfg(0), QEvent::MouseButtonPress, 16, 16, Qt::LeftButton);
    SendMouse(M().BtnCfg(0), QEvent::MouseButtonRelease, 16, 16, Qt::LeftButton);
    EXPECT_TRUE(Settings.WinOnTop);
    EXPECT_TRUE(M().Window->TopMost());

    // A press on the position button docks at once; its release completes a click, which
    // refreshes everything.
    M().Btn(0).SetToolTip("stale");
    // A press at (5, 26) docks at position 34 at once, but the stale tip shows that no full
    // refresh has run yet.
    SendMouse(M().BtnCfg(3), QEvent::MouseButtonPress, 5, 26, Qt::LeftButton);
    EXPECT_EQ(Settings.Position, 34);
    EXPECT_EQ(M().Btn(0).ToolTip(), "stale");
    // The release completes the click, which refreshes every text and leaves the position as the
    // press set it.
    SendMouse(M().BtnCfg(3), QEvent::MouseButtonRelease, 5, 26, Qt::LeftButton);
    EXPECT_EQ(M().Btn(0).ToolTip(), Tip("A", 3));
    EXPECT_EQ(Settings.Position, 34);

    // With the handlers wired and the flag off, selecting from the list counts as a user's choice.
    M().Lng->Select(Entry("Beta"));
    EXPECT_EQ(Settings.Language, "Beta");
    EXPECT_EQ(M().Btn(0).ToolTip(), Tip("B", 3));
}

TEST_F(LivingTest, AutorunEntryStartsThisExecutableAndGoesWhenSwitchedOff) {
    Settings.AutoRun = true;
    ApplySettings(0);
    ASSERT_TRUE(Exists(kAutostartFile));
    StoreValue value;
    // The read is expected to report 0, with the stored value the quoted path of this executable
    // in the form's backslash style.
    EXPECT_EQ(ReadValue(AutoRunRoot, AutoRunKey, AutoRunName, "S", StoreValue(""), value), 0);
    const std::string self = platform::ExecutableFolder() + "\\" + platform::ExecutableName();
    EXPECT_EQ(value, StoreValue("\"" + self + "\""));
    // The entry runs this very executable (no ".exe" on this system) and is a valid one.
    const std::string entry = ReadFile(kAutostartFile);
    // The entry's Exec line must name the real executable, with the /proc/self/exe link resolved.
    const std::string real = std::filesystem::canonical("/proc/self/exe").string();
    EXPECT_NE(entry.find("\nExec=" + real + "\n"), std::string::npos) << entry;
    const std::string validate = "desktop-file-validate '" + Native(kAutostartFile) + "'";
    // A valid entry makes the validator exit with 0.
    EXPECT_EQ(std::system(validate.c_str()), 0);

    Settings.AutoRun = false;
    ApplySettings(0);
    EXPECT_FALSE(Exists(kAutostartFile));
    // The unquoted path older versions wrote starts this executable too, and goes as well.
    ASSERT_EQ(WriteValue(AutoRunRoot, AutoRunKey, AutoRunName, "S", self), 0);
    EXPECT_NE(ReadFile(kAutostartFile).find("\nExec=" + real + "\n"), std::string::npos);
    ApplySettings(0);
    EXPECT_FALSE(Exists(kAutostartFile));
    // An entry of that name is removed at every full refresh, whoever made it; none is fine.
    WriteFile("bin/other", "#!/bin/sh\n");
    ASSERT_EQ(WriteValue(AutoRunRoot, AutoRunKey, AutoRunName, "S", Module("bin/other")), 0);
    ASSERT_TRUE(Exists(kAutostartFile));
    ApplySettings(0);
    EXPECT_FALSE(Exists(kAutostartFile));
    // A second refresh, with no entry left, must not create one.
    ApplySettings(0);
    EXPECT_FALSE(Exists(kAutostartFile));
}

TEST_F(LivingTest, AutorunDataIsTheFolderAndNameAndTheDevelopmentFolderGetsNone) {
    Settings.AutoRun = true;
    // Both spellings of the development folder, in different case, give no entry.
    for (const char* folder : {"F:\\BASIC32", "f:\\Basic32"}) {
        ApplyAutoRun(folder, "VelorinMenu");
        EXPECT_FALSE(Exists(kAutostartFile)) << folder;
    }
    // In double quotes, so that a space in the path is no end of the program's name.
    const std::pair<std::string, std::string> cases[] = {
        {Module("bin"), "\"" + Module("bin") + "\\VelorinMenu\""},
        {Module("bin") + "\\", "\"" + Module("bin") + "\\VelorinMenu\""},
        {Module("my programs"), "\"" + Module("my programs") + "\\VelorinMenu\""},
        {platform::ToModulePath("/"), "\"\\VelorinMenu\""},  // the root: one backslash
    };
    for (const auto& [folder, data] : cases) {
        ApplyAutoRun(folder, "VelorinMenu");
        StoreValue value;
        EXPECT_EQ(ReadValue(AutoRunRoot, AutoRunKey, AutoRunName, "S", StoreValue(""), value), 0);
        EXPECT_EQ(value, StoreValue(data));
    }
    // Switched off, the entry goes even from the development folder.
    Settings.AutoRun = false;
    ApplyAutoRun("F:\\BASIC32", "VelorinMenu");
    EXPECT_FALSE(Exists(kAutostartFile));
}

TEST_F(LivingTest, AfterStartUpTheShippedEnglishDefinesEveryText) {
    // Runs the program's own start-up on the fixture's tree.
    ASSERT_TRUE(MainLoad());
    ApplySettings(0);
    EXPECT_EQ(Settings.Language, "English");
    EXPECT_EQ(M().picShape(0).ToolTip(), " Open the stitching menu ");
    EXPECT_EQ(M().Btn(99).ToolTip(),
              " Questions or ideas? Write to us: " + std::string(MakerContact) + " ");
    // No text may contain four upper-case hex digits followed by a question mark.
    const std::regex marker("[0-9A-F]{4}\\?");
    for (const auto& [name, shown] : Snapshot()) {
        EXPECT_FALSE(std::regex_search(shown.first, marker)) << name << ": " << shown.first;
    }
    // The contact caption is drawn, so the box has some ink.
    EXPECT_GT(Ink(M().Btn(99), kOlivePixel).right, 0);
}

// Sounds through a private PulseAudio daemon: its null sink's monitor proves what was played.
class LivingSoundTest : public LivingTest {
  protected:
    // A fatal failure here stops the test body from running. The sounds folder is then pointed at
    // the sounds built with the program, replacing the empty folder the base fixture set.
    void SetUp() override {
        LivingTest::SetUp();
        ASSERT_TRUE(pulse_.Start(Native("run"))) << "pulseaudio did not start";
        SoundsFolder = platform::ToModulePath(VM_RUNTIME_DIR "/Sounds");
    }
    // The daemon is stopped before the base teardown removes its runtime folder.
    void TearDown() override {
        pulse_.Stop();
        LivingTest::TearDown();
    }

    template <class Action>
    bool Heard(Action action) {
        EXPECT_TRUE(recorder_.Start(daemon_.Server(), Native("monitor.raw")));
        action();
        return MonitorRecorder::Find(recorder_.Stop()).any;
    }

    PulseSession pulse_;
    // Both references bind into pulse_, which is declared above them and so is constructed first.
    PulseDaemon& daemon_ = pulse_.Daemon();
    MonitorRecorder& recorder_ = pulse_.Recorder();
};

TEST_F(LivingSoundTest, TurningSoundsOffIsHeardAndTurningThemOnIsNot) {
    ApplySettings(0);
    ASSERT_TRUE(Settings.PlaySnds);
    // This click is heard because sounds are still on when it is played; the click that turns them
    // back on is made while they are off, and is silent.
    EXPECT_TRUE(Heard([] { ConfigClick(1); }));
    EXPECT_FALSE(Settings.PlaySnds);
    EXPECT_EQ(M().BtnCfg(1).ToolTip(), Tip("A", 0x1004));
    EXPECT_FALSE(Heard([] { ConfigClick(1); }));
    EXPECT_TRUE(Settings.PlaySnds);
    EXPECT_EQ(M().BtnCfg(1).ToolTip(), Tip("A", 0x1003));
    // Choosing a language clicks; start-up's own selection does not.
    SelectingLanguage = true;
    // Start-up's own selection plays nothing, while the user's choice of English does.
    EXPECT_FALSE(Heard([this] { M().Lng->Select(Entry("Beta")); }));
    SelectingLanguage = false;
    EXPECT_TRUE(Heard([this] { M().Lng->Select(Entry("English")); }));
}

}  // namespace
