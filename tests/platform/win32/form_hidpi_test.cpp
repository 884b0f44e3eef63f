// The form on raw Win32 on a 192 dots-per-inch screen (Wine's LogPixels): the program declares
// itself DPI aware and draws its window at 200 % itself, places and pointer alike, while the
// program goes on speaking the design's pixels. This program has no pictures drawn for the
// scale linked in: every pixel of the design's is shown as a square of 2 x 2 screen pixels.
// The outline is given in the screen's pixels, as it is cut from the pictures shown.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/form.h"
#include "tests/platform/win32/form_fixture.h"

namespace {

class Win32FormHiDpiTest : public Win32FormFixture {
  protected:
    void SetUp() override {
        Win32FormFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const int dpi = ScreenDpi();
        ASSERT_EQ(dpi, 192) << "the screen is not at 192 dpi";
    }
};

TEST_F(Win32FormHiDpiTest, PlacesAndSizesAreDoubledTheRegionIsTheScreens) {
    RECT r{};
    GetWindowRect(Window(), &r);
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 180);
    EXPECT_EQ(form_->Place(), (platform::Point{40, 30}));
    EXPECT_EQ(form_->OuterSize(), (platform::Size{120, 90}));
    EXPECT_EQ(form_->ClientToScreen({5, 6}), (platform::Point{45, 36}));

    const std::vector<platform::Rect> rects = {{10, 20, 30, 25}, {0, 0, 1, 1}};
    form_->SetRegion(rects);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(Window(), region), ERROR);
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 240; ++x) {
            bool inside = false;
            for (const platform::Rect& rect : rects) {
                inside = inside ||
                         (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom);
            }
            ASSERT_EQ(PtInRegion(region, x, y) != FALSE, inside) << x << "," << y;
        }
    }
    DeleteObject(region);

    EXPECT_DOUBLE_EQ(platform::TwipsPerPixelX(), 15.0);
    ASSERT_TRUE(platform::SetCursorPos(100, 50));
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(platform::CursorPos(), (platform::Point{100, 50}));
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ(platform::WorkArea().right, area.right / 2);
}

TEST_F(Win32FormHiDpiTest, PicturesShowEveryPixelAsASquareAndMouseSpeaksDesignPixels) {
    platform::PictureBox& box = form_->AddPictureBox(nullptr);
    box.SetBounds(4, 2, 10, 10);
    box.SetAutoSize(true);
    ASSERT_TRUE(box.LoadPicture("config_on.bmp"));
    ASSERT_EQ(box.Width(), 96);
    bool shown = false;
    form_->OnFirstShown([&] { shown = true; });
    form_->Show();
    ASSERT_TRUE(WaitFor([&] { return shown; }));
    HWND hwnd = ChildWindowFromPointEx(Window(), POINT{8 + 20, 4 + 20}, CWP_ALL);
    ASSERT_NE(hwnd, Window());
    RECT r{};
    GetClientRect(hwnd, &r);
    EXPECT_EQ(r.right, 192);
    EXPECT_EQ(r.bottom, 64);

    form_->Repaint();
    // Read in the screen's pixels, as shown: each design pixel a 2 x 2 square of one colour.
    ASSERT_EQ(box.PixelSize(), (platform::Size{192, 64}));
    const std::vector<std::uint32_t> pixels = box.ReadPixels();
    ASSERT_EQ(pixels.size(), 192u * 64u);
    HDC dc = GetDC(hwnd);
    int compared = 0;
    for (int y = 0; y < 32; y += 3) {
        for (int x = 0; x < 96; x += 5) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(2 * y) * 192 + 2 * x];
            const COLORREF expected = RGB((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255);
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                ASSERT_EQ(pixels[static_cast<std::size_t>(2 * y + dy) * 192 + 2 * x + dx], pixel)
                    << x << "," << y;
                ASSERT_EQ(GetPixel(dc, 2 * x + dx, 2 * y + dy), expected) << x << "," << y;
                ++compared;
            }
        }
    }
    ReleaseDC(hwnd, dc);
    EXPECT_GT(compared, 100);

    std::vector<int> down;
    box.OnMouseDown([&](int b, int s, int x, int y) { down = {b, s, x, y}; });
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(7, 9));
    EXPECT_EQ(down, (std::vector<int>{platform::LeftButton, 0, 3, 4}));
}

}  // namespace
