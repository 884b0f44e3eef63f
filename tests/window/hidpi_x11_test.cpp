// The real window on high-DPI X screens (Xft.dpi as desktops set it at 125 % to 300 %): the
// window has the size the scale asks for, shows the pictures drawn for that scale pixel for
// pixel, its outline is cut from exactly those pixels, places and pointer are in the same
// units, and the language list shows its rows.
#include <QListWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/common/display_scale.h"
#include "platform/form.h"
#include "platform/qt/qt_xsettings.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"
#include "tests/support/x_shape.h"
#include "window/placement.h"
#include "window/shape.h"
#include "window/window_state.h"

// Qt's xcb platform opens a D-Bus connection (desktop theme, accessibility) that libdbus
// keeps until the process ends; not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

XSession session;
std::unique_ptr<platform::FormApplication> application;

// The window's designed rectangle, in the design's pixels.
constexpr int kWidth = 301, kHeight = 455;

// How the session tells X programs the screen's dpi.
enum class Told { Resource, XSettings };

// A screen's dpi, told as Xft.dpi or as the XSETTINGS' Xft/DPI, and the scale, in percent,
// the window is drawn at there.
template <int Dpi, int Percent, Told How = Told::Resource>
struct Screen {
    static constexpr int dpi = Dpi;
    static constexpr int percent = Percent;
    static constexpr Told how = How;
};

// An _XSETTINGS_SETTINGS property, least or most significant byte first: a string setting,
// then the integer Xft/DPI in 1024ths.
std::vector<std::uint8_t> XSettingsBytes(std::int32_t dpi1024, bool msbFirst = false) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(msbFirst ? 1 : 0), 0, 0, 0};
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * (msbFirst ? bytes - 1 - i : i))));
        }
    };
    auto name = [&](std::uint8_t type, const std::string& text) {
        out.insert(out.end(), {type, 0});
        put(static_cast<std::uint32_t>(text.size()), 2);
        out.insert(out.end(), text.begin(), text.end());
        out.resize((out.size() + 3) / 4 * 4, 0);
        put(0, 4);  // the setting's serial
    };
    put(7, 4);  // serial
    put(2, 4);  // settings
    const std::string value = "Adwaita";
    name(1, "Net/ThemeName");
    put(static_cast<std::uint32_t>(value.size()), 4);
    out.insert(out.end(), value.begin(), value.end());
    out.resize((out.size() + 3) / 4 * 4, 0);
    name(0, "Xft/DPI");
    put(static_cast<std::uint32_t>(dpi1024), 4);
    return out;
}

// Publishes the settings as a settings daemon does: a window of its own owning the selection,
// the settings in its property.
bool PublishXSettings(Display* dpy, const std::vector<std::uint8_t>& bytes) {
    const Window owner = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const Atom settings = XInternAtom(dpy, "_XSETTINGS_SETTINGS", False);
    XChangeProperty(dpy, owner, settings, settings, 8, PropModeReplace, bytes.data(),
                    static_cast<int>(bytes.size()));
    XSetSelectionOwner(dpy, XInternAtom(dpy, "_XSETTINGS_S0", False), owner, CurrentTime);
    XSync(dpy, False);
    return XGetSelectionOwner(dpy, XInternAtom(dpy, "_XSETTINGS_S0", False)) == owner;
}

// A length of the design on the screen.
template <int Percent>
int On(int designPixels) {
    return platform::ScaledPixels(designPixels, Percent);
}

// How far a mask's pixels reach from its corner, for a mask `width` pixels wide.
platform::Size Extent(const std::vector<bool>& mask, int width) {
    platform::Size extent{0, 0};
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i]) {
            extent.width = std::max(extent.width, static_cast<int>(i % width) + 1);
            extent.height = std::max(extent.height, static_cast<int>(i / width) + 1);
        }
    }
    return extent;
}

template <class S>
class HiDpiX11Test : public TempTreeTest {
  protected:
    static constexpr int kPercent = S::percent;

    static void SetUpTestSuite() {
        // 1024 x 768 of the design's pixels once scaled.
        ASSERT_TRUE(session.Start(std::to_string(On<kPercent>(1024)) + "x" +
                                  std::to_string(On<kPercent>(768)) + "x24"))
            << "Xvfb and openbox are needed";
        if (S::how == Told::XSettings) {
            ASSERT_TRUE(PublishXSettings(session.Dpy(), XSettingsBytes(S::dpi * 1024)));
        } else {
            const std::string resources =
                (std::filesystem::temp_directory_path() / "hidpi-test-resources").string();
            if (FILE* f = std::fopen(resources.c_str(), "w")) {
                std::fprintf(f, "Xft.dpi: %d\n", S::dpi);
                std::fclose(f);
            }
            ASSERT_TRUE(RunProgram({"xrdb", "-nocpp", "-merge", resources})) << "xrdb is needed";
            std::filesystem::remove(resources);
        }
        // A session's own scale, which would make the outline's pixels fractional.
        setenv("QT_SCALE_FACTOR", "1.5", 1);
        application = CreateXApplication("hidpi_test");
    }
    static void TearDownTestSuite() {
        application.reset();
        session.Stop();
        unsetenv("QT_SCALE_FACTOR");
    }
    void SetUp() override {
        TempTreeTest::SetUp();
        window_ = std::make_unique<MainWindow>(*application);
        ASSERT_TRUE(MainLoad());
        Main->Window->Show();
        id_ = Main->Window->NativeId();
        ASSERT_TRUE(WaitFor([&] { return session.Viewable(id_); }));
        Settle();
    }
    void TearDown() override {
        window_.reset();
        Settle();
        TempTreeTest::TearDown();
    }

    static bool WaitFor(const std::function<bool()>& done) {
        return session.WaitFor(*application, done);
    }
    static void Settle() { session.Settle(*application, 150); }
    std::vector<bool> ShapeMask() const {
        return ::ShapeMask(session.Dpy(), id_, On<kPercent>(kWidth), On<kPercent>(kHeight));
    }
    static std::vector<bool> RunsMask(platform::PictureBox& picture) {
        return ::RunsMask(picture, On<kPercent>(kWidth), On<kPercent>(kHeight));
    }
    // Where the window's corner belongs for a position, in the design's pixels.
    static platform::Point Docked(std::int16_t position, int width, int height) {
        return DockPlace(DockingPlace::FromPosition(position), platform::WorkArea(), width, height,
                         TwipsPerPixelX, TwipsPerPixelY);
    }

    std::unique_ptr<MainWindow> window_;
    unsigned long id_ = 0;
};

// The desktops' usual settings, 130 dpi, between steps, drawn at the nearest one, and a session
// that says its dpi only in its XSETTINGS (as a settings daemon may for XWayland).
using Screens =
    ::testing::Types<Screen<120, 125>, Screen<144, 150>, Screen<130, 125>, Screen<168, 175>,
                     Screen<192, 200>, Screen<288, 300>, Screen<240, 250, Told::XSettings>>;
TYPED_TEST_SUITE(HiDpiX11Test, Screens);

TYPED_TEST(HiDpiX11Test, TheOutlineIsExactlyTheShownPixels) {
    constexpr int p = TestFixture::kPercent;
    // Both shapes have the size the scale asks for, in the screen's pixels, and the outline,
    // cut from them, is what shows. The window is only as large as what shows of either, give
    // or take two pixels of the design (Qt sizes it in the design's pixels and rounds its way).
    auto fits = [&](const std::vector<bool>& outline) {
        const platform::Size window = session.Size(this->id_);
        const platform::Size extent = Extent(outline, On<p>(kWidth));
        const int slack = 3 * p / 100 + 2;
        return window.width >= extent.width && window.width <= extent.width + slack &&
               window.height >= extent.height && window.height <= extent.height + slack;
    };
    EXPECT_EQ(Main->picShape(0).PixelSize(), (platform::Size{On<p>(68), On<p>(75)}));
    EXPECT_EQ(this->ShapeMask(), this->RunsMask(Main->picShape(0)));
    EXPECT_TRUE(this->WaitFor([&] { return fits(this->ShapeMask()); }))
        << session.Size(this->id_).width << "x" << session.Size(this->id_).height << " for "
        << Extent(this->ShapeMask(), On<p>(kWidth)).width << "x"
        << Extent(this->ShapeMask(), On<p>(kWidth)).height;
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    ASSERT_TRUE(
        this->WaitFor([&] { return this->ShapeMask() == this->RunsMask(Main->picShape(1)); }));
    EXPECT_EQ(Main->picShape(1).PixelSize(), (platform::Size{On<p>(289), On<p>(447)}));
    EXPECT_TRUE(this->WaitFor([&] { return fits(this->ShapeMask()); }));
    // The modules still speak the design's pixels, 15 twips each.
    EXPECT_EQ(Main->picShape(1).Width(), 289);
    EXPECT_EQ(platform::TwipsPerPixelX(), 15.0);
    EXPECT_EQ(platform::WorkArea(), (platform::Rect{0, 0, 1024, 768}));
    // The session's scale was set aside for the window only: the programs the menu starts
    // inherit it.
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    EXPECT_STREQ(scale != nullptr ? scale : "(unset)", "1.5");
}

TYPED_TEST(HiDpiX11Test, ThePicturesAreShownPixelForPixel) {
    constexpr int p = TestFixture::kPercent;
    const int w = On<p>(68), h = On<p>(75);
    const platform::Point origin = session.Origin(this->id_);
    const std::vector<std::uint32_t> picture = Main->picShape(0).ReadPixels();
    const std::vector<unsigned long> screen = session.ScreenPixels(origin.x, origin.y, w, h);
    ASSERT_EQ(screen.size(), picture.size());
    int shown = 0, different = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::uint32_t want = picture[i] & 0xFFFFFF;
        if (want == 0x030201) {  // RGB (3, 2, 1) as the pixels hold it: the desktop shows
            continue;
        }
        ++shown;
        different += screen[i] != want ? 1 : 0;
    }
    EXPECT_GT(shown, 1000 * p * p / 10000);
    EXPECT_EQ(different, 0) << "blurred or misplaced pixels";
}

TYPED_TEST(HiDpiX11Test, PlacesAndThePointerAreInTheSameUnits) {
    constexpr int p = TestFixture::kPercent;
    for (std::int16_t position : {0, 17, 34}) {
        SCOPED_TRACE(position);
        Settings.Position = position;
        DockWindow();
        const platform::Point place = this->Docked(position, 68, 75);
        const platform::Point want{On<p>(place.x), On<p>(place.y)};
        EXPECT_TRUE(this->WaitFor([&] { return session.Origin(this->id_) == want; }))
            << session.Origin(this->id_).x << "," << session.Origin(this->id_).y << " instead of "
            << want.x << "," << want.y;
        // On the emblem's point (28, 30), which lies on the emblem as drawn at the scale.
        const platform::Point pointer{On<p>(place.x + 28), On<p>(place.y + 30)};
        EXPECT_EQ(session.PointerPlace(), pointer);
        const std::vector<std::uint32_t> emblem = Main->picShape(0).ReadPixels();
        EXPECT_NE(emblem[static_cast<std::size_t>(pointer.y - want.y) * On<p>(68) +
                         static_cast<std::size_t>(pointer.x - want.x)] &
                      0xFFFFFF,
                  0x030201u);
    }
}

TYPED_TEST(HiDpiX11Test, TheHandPointerIsDrawnForTheScale) {
    constexpr int p = TestFixture::kPercent;
    // The start-up left the pointer on the emblem, whose pointer is the up hand.
    XFixesCursorImage* cursor = nullptr;
    EXPECT_TRUE(this->WaitFor([&] {
        if (cursor != nullptr) {
            XFree(cursor);
        }
        cursor = XFixesGetCursorImage(session.Dpy());
        return cursor != nullptr && cursor->width == On<p>(32);
    }));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->height, On<p>(32));
    EXPECT_EQ(cursor->xhot, On<p>(6));
    EXPECT_EQ(cursor->yhot, 0);
    XFree(cursor);
}

TYPED_TEST(HiDpiX11Test, TheLanguageListShowsItsRows) {
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    this->Settle();
    auto* list = dynamic_cast<QListWidget*>(Main->Lng);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count(), 2) << "the shipped languages are needed";
    list->scrollToTop();
    this->Settle();
    EXPECT_EQ(list->height(), 32);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row))))
            << "row cut off";
    }
}

TEST(XSettings, TheDpiOfTheSessionsSettings) {
    const std::vector<std::uint8_t> rounded = XSettingsBytes(120 * 1024 + 600);  // 120.59
    const std::vector<std::uint8_t> full = XSettingsBytes(96 * 1024);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int dpi;
    } cases[] = {
        {"least significant byte first", full, 96},
        {"most significant byte first", XSettingsBytes(144 * 1024, true), 144},
        {"rounded to whole dots", rounded, 121},
        {"cut short in the value", std::vector<std::uint8_t>(full.begin(), full.end() - 2), 0},
        {"cut short in the header", std::vector<std::uint8_t>(full.begin(), full.begin() + 6), 0},
        {"no Xft/DPI", std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"unknown byte order", std::vector<std::uint8_t>{7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"a negative dpi", XSettingsBytes(-96 * 1024), 0},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::qt::XSettingsDpi(c.bytes.data(), c.bytes.size()), c.dpi) << c.what;
    }
}

}  // namespace
