// The real window on a high-DPI X screen (Xft.dpi 192, as desktops set it at 200 %): every
// pixel of the design becomes a square of 2 x 2 screen pixels, outline, pictures, places and
// pointer alike, and the language list shows its rows.
#include <QListWidget>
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
#include "platform/form.h"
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

// A screen's Xft.dpi and the whole factor the window is scaled by there: floor(dpi / 96).
template <int Dpi, int Scale>
struct Screen {
    static constexpr int dpi = Dpi;
    static constexpr int scale = Scale;
};

template <class S>
class HiDpiX11Test : public TempTreeTest {
  protected:
    static constexpr int kScale = S::scale;

    static void SetUpTestSuite() {
        // 1024 x 768 of the design's pixels once scaled.
        ASSERT_TRUE(session.Start(std::to_string(1024 * kScale) + "x" +
                                  std::to_string(768 * kScale) + "x24"))
            << "Xvfb and openbox are needed";
        const std::string resources =
            (std::filesystem::temp_directory_path() / "hidpi-test-resources").string();
        if (FILE* f = std::fopen(resources.c_str(), "w")) {
            std::fprintf(f, "Xft.dpi: %d\n", S::dpi);
            std::fclose(f);
        }
        ASSERT_TRUE(RunProgram({"xrdb", "-nocpp", "-merge", resources})) << "xrdb is needed";
        std::filesystem::remove(resources);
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
        return ::ShapeMask(session.Dpy(), id_, kWidth * kScale, kHeight * kScale);
    }
    static std::vector<bool> RunsMask(platform::PictureBox& picture) {
        return ::RunsMask(picture, kWidth * kScale, kHeight * kScale, kScale);
    }
    // Where the window's corner belongs for a position, in screen pixels.
    static platform::Point Docked(std::int16_t position, int width, int height) {
        const platform::Point place =
            DockPlace(DockingPlace::FromPosition(position), platform::WorkArea(), width, height,
                      TwipsPerPixelX, TwipsPerPixelY);
        return {place.x * kScale, place.y * kScale};
    }

    std::unique_ptr<MainWindow> window_;
    unsigned long id_ = 0;
};

// 150 %: not a whole factor, so not scaled; 200 % and 300 %.
using Screens = ::testing::Types<Screen<144, 1>, Screen<192, 2>, Screen<288, 3>>;
TYPED_TEST_SUITE(HiDpiX11Test, Screens);

TYPED_TEST(HiDpiX11Test, TheOutlineIsExactlyTheShapesPixelsScaled) {
    EXPECT_EQ(this->ShapeMask(), this->RunsMask(Main->picShape(0)));
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    ASSERT_TRUE(
        this->WaitFor([&] { return this->ShapeMask() == this->RunsMask(Main->picShape(1)); }));
    // The modules still speak the design's pixels.
    EXPECT_EQ(Main->picShape(1).Width(), 289);
    EXPECT_EQ(platform::WorkArea(), (platform::Rect{0, 0, 1024, 768}));
    // The session's scale was set aside for the window only: the programs the menu starts
    // inherit it.
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    EXPECT_STREQ(scale != nullptr ? scale : "(unset)", "1.5");
}

TYPED_TEST(HiDpiX11Test, ThePicturesAreScaledPixelForPixel) {
    constexpr int s = TestFixture::kScale;
    const platform::Point origin = session.Origin(this->id_);
    const std::vector<std::uint32_t> picture = Main->picShape(0).ReadPixels();
    const std::vector<unsigned long> screen =
        session.ScreenPixels(origin.x, origin.y, 68 * s, 75 * s);
    ASSERT_EQ(screen.size(), picture.size() * s * s);
    int shown = 0, different = 0;
    for (int y = 0; y < 75 * s; ++y) {
        for (int x = 0; x < 68 * s; ++x) {
            const std::uint32_t want = picture[(y / s) * 68 + x / s] & 0xFFFFFF;
            if (want == 0x030201) {  // RGB (3, 2, 1) as the pixels hold it: the desktop shows
                continue;
            }
            ++shown;
            different += screen[y * 68 * s + x] != want ? 1 : 0;
        }
    }
    EXPECT_GT(shown, 1000);
    EXPECT_EQ(different, 0) << "blurred or misplaced pixels";
}

TYPED_TEST(HiDpiX11Test, PlacesAndThePointerAreInTheSameUnits) {
    constexpr int s = TestFixture::kScale;
    for (std::int16_t position : {0, 34}) {
        SCOPED_TRACE(position);
        Settings.Position = position;
        DockWindow();
        const platform::Point want = this->Docked(position, 68, 75);
        EXPECT_TRUE(this->WaitFor([&] { return session.Origin(this->id_) == want; }))
            << session.Origin(this->id_).x << "," << session.Origin(this->id_).y << " instead of "
            << want.x << "," << want.y;
        // On the emblem's point (28, 30).
        EXPECT_EQ(session.PointerPlace(), (platform::Point{want.x + 28 * s, want.y + 30 * s}));
    }
}

TYPED_TEST(HiDpiX11Test, TheHandPointerIsScaledWithTheWindow) {
    constexpr int s = TestFixture::kScale;
    // The start-up left the pointer on the emblem, whose pointer is the up hand.
    XFixesCursorImage* cursor = nullptr;
    EXPECT_TRUE(this->WaitFor([&] {
        if (cursor != nullptr) {
            XFree(cursor);
        }
        cursor = XFixesGetCursorImage(session.Dpy());
        return cursor != nullptr && cursor->width == 32 * s;
    }));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->height, 32 * s);
    EXPECT_EQ(cursor->xhot, 6 * s);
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

}  // namespace
