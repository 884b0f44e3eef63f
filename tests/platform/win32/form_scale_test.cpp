// The form on raw Win32 at a display scale above the design's (Wine's LogPixels; the program is
// run once for each scale, with the pictures drawn for that scale): the window has the size the
// scale asks for, shows the pictures and hands drawn for it pixel for pixel, takes its outline
// in the very pixels shown, and places, pointer and work area stay in the design's pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/display_scale.h"
#include "platform/form.h"
#include "tests/platform/win32/form_fixture.h"

namespace {

// The colour the program's pictures mark the outside of the window with (pixel layout).
constexpr std::uint32_t kKeyPixel = 0x030201;

struct FilePicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // rows from the top, 0x00RRGGBB
};

// A picture file decoded by GDI, whatever its depth or run-length coding.
FilePicture ReadPicture(const std::string& path) {
    FilePicture picture;
    auto bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_NE(bitmap, nullptr) << path;
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) {
        return picture;
    }
    picture.width = info.bmWidth;
    picture.height = info.bmHeight;
    picture.pixels.resize(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), picture.pixels.data(),
                        &format, DIB_RGB_COLORS),
              info.bmHeight);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    for (std::uint32_t& pixel : picture.pixels) {
        pixel &= 0x00FFFFFFu;
    }
    return picture;
}

class Win32FormScaleTest : public Win32FormFixture {
  protected:
    void SetUp() override {
        Win32FormFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const int dpi = ScreenDpi();
        scale_ = platform::ScaleStepForDpi(dpi);
        ASSERT_NE(scale_, 100) << "the screen is at " << dpi << " dpi";
        // The scale's own set is linked in: no test here passes on the design's stretched.
        ASSERT_NE(
            FindResourceW(nullptr, Widen(platform::ScaledPictureName("SKIN0.BMP", scale_)).c_str(),
                          MAKEINTRESOURCEW(2)),
            nullptr);
    }

    static std::wstring Widen(const std::string& text) { return {text.begin(), text.end()}; }
    int S(int designPixels) const { return platform::ScaledPixels(designPixels, scale_); }
    std::string AssetPath(const std::string& name, int scale) const {
        return std::string(VM_ASSETS_DIR) + "/" + platform::ScaledPictureName(name, scale);
    }

    // A box at the form's top left showing the picture, the form the picture's size, shown.
    platform::PictureBox& ShowPicture(const std::string& name) {
        platform::PictureBox& box = form_->AddPictureBox(nullptr);
        box.SetBounds(0, 0, 1, 1);
        box.SetAutoSize(true);
        EXPECT_TRUE(box.LoadPicture(name));
        form_->Resize(box.Width(), box.Height());
        bool shown = false;
        form_->OnFirstShown([&] { shown = true; });
        form_->Show();
        EXPECT_TRUE(WaitFor([&] { return shown; }));
        form_->Repaint();
        return box;
    }

    int scale_ = 100;
};

TEST_F(Win32FormScaleTest, WindowPlacesPointerAndWorkAreaAreTheDesignsAtTheScale) {
    RECT r{};
    GetWindowRect(Window(), &r);
    EXPECT_EQ(r.left, S(40));
    EXPECT_EQ(r.top, S(30));
    EXPECT_EQ(r.right - r.left, S(120));
    EXPECT_EQ(r.bottom - r.top, S(90));
    EXPECT_EQ(form_->Place(), (platform::Point{40, 30}));
    EXPECT_EQ(form_->OuterSize(), (platform::Size{120, 90}));
    EXPECT_DOUBLE_EQ(platform::TwipsPerPixelX(), 15.0);

    // A point of the window warped to: within the design pixel that holds it on the screen
    // (a design pixel is one or two screen pixels wide at 125 %, so the sums differ by one).
    const int widest = (scale_ + 99) / 100;
    const platform::Point to = form_->ClientToScreen({5, 6});
    ASSERT_TRUE(platform::SetCursorPos(to.x, to.y));
    POINT p{};
    GetCursorPos(&p);
    EXPECT_LE(p.x, r.left + S(5));
    EXPECT_GT(p.x, r.left + S(5) - widest);
    EXPECT_LE(p.y, r.top + S(6));
    EXPECT_GT(p.y, r.top + S(6) - widest);
    EXPECT_EQ(platform::CursorPos(), to);

    ASSERT_TRUE(platform::SetCursorPos(101, 51));
    GetCursorPos(&p);
    EXPECT_EQ(p.x, S(101));
    EXPECT_EQ(p.y, S(51));
    EXPECT_EQ(platform::CursorPos(), (platform::Point{101, 51}));

    // The work area in the design pixels that start within the screen's.
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    const platform::Rect work = platform::WorkArea();
    EXPECT_LE(S(work.right), area.right);
    EXPECT_GT(S(work.right + 1), area.right);
    EXPECT_LE(S(work.bottom), area.bottom);
    EXPECT_GT(S(work.bottom + 1), area.bottom);

    // Docked at its bottom right corner: flush with the screen's within a design pixel.
    form_->Move(work.right - 120, work.bottom - 90);
    GetWindowRect(Window(), &r);
    EXPECT_EQ(form_->Place(), (platform::Point{work.right - 120, work.bottom - 90}));
    EXPECT_LE(std::abs(r.right - area.right), S(1));
    EXPECT_LE(std::abs(r.bottom - area.bottom), S(1));
}

TEST_F(Win32FormScaleTest, PicturesAreTheScalesOwnShownPixelForPixel) {
    for (const char* name : {"config_on.bmp", "skin0.bmp"}) {
        SCOPED_TRACE(name);
        form_ = application->CreateForm();
        form_->Move(0, 0);
        const FilePicture design = ReadPicture(AssetPath(name, 100));
        const FilePicture scaled = ReadPicture(AssetPath(name, scale_));
        ASSERT_EQ(scaled.width, S(design.width));
        ASSERT_EQ(scaled.height, S(design.height));

        platform::PictureBox& box = ShowPicture(name);
        EXPECT_EQ(box.Width(), design.width);
        EXPECT_EQ(box.Height(), design.height);
        ASSERT_EQ(box.PixelSize(), (platform::Size{scaled.width, scaled.height}));
        EXPECT_EQ(box.ReadPixels(), scaled.pixels);

        HWND hwnd = ChildWindowFromPointEx(Window(), POINT{1, 1}, CWP_ALL);
        ASSERT_NE(hwnd, Window());
        HDC dc = GetDC(hwnd);
        for (int y = 0; y < scaled.height; y += 7) {
            for (int x = 0; x < scaled.width; x += 3) {
                const std::uint32_t pixel =
                    scaled.pixels[static_cast<std::size_t>(y) * scaled.width + x];
                ASSERT_EQ(GetPixel(dc, x, y),
                          RGB((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255))
                    << x << "," << y;
            }
        }
        ReleaseDC(hwnd, dc);
    }
}

TEST_F(Win32FormScaleTest, OutlineIsTheScaledPicturesKeyPixels) {
    for (const char* name : {"shape.bmp", "skin4.bmp"}) {
        SCOPED_TRACE(name);
        form_ = application->CreateForm();
        form_->Move(0, 0);
        platform::PictureBox& box = ShowPicture(name);
        // Cut as the window cuts it: runs of the pixels read, in the pixels read.
        const platform::Size size = box.PixelSize();
        const std::vector<std::uint32_t> shown = box.ReadPixels();
        std::vector<platform::Rect> runs;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width;) {
                const bool outside =
                    shown[static_cast<std::size_t>(y) * size.width + x] == kKeyPixel;
                int end = x;
                while (end < size.width && (shown[static_cast<std::size_t>(y) * size.width + end] ==
                                            kKeyPixel) == outside) {
                    ++end;
                }
                if (!outside) {
                    runs.push_back({x, y, end, y + 1});
                }
                x = end;
            }
        }
        form_->SetRegion(runs);

        const FilePicture file = ReadPicture(AssetPath(name, scale_));
        ASSERT_EQ(size, (platform::Size{file.width, file.height}));
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(Window(), region), ERROR);
        int inside = 0;
        for (int y = 0; y < file.height; ++y) {
            for (int x = 0; x < file.width; ++x) {
                const bool opaque =
                    file.pixels[static_cast<std::size_t>(y) * file.width + x] != kKeyPixel;
                inside += opaque ? 1 : 0;
                ASSERT_EQ(PtInRegion(region, x, y) != FALSE, opaque) << x << "," << y;
            }
        }
        DeleteObject(region);
        EXPECT_GT(inside, 0);
    }
}

// What the program draws on a box: a face copied from a strip, a marker, a caption.
void DrawFaces(platform::PictureBox& strip, platform::PictureBox& face,
               platform::PictureBox& caption) {
    // Hovered over and over first: only the last face counts.
    for (int hover = 0; hover < 100; ++hover) {
        face.CopyBlock(strip, 32 * (hover % 3), 0, 32, 32, 0, 0);
    }
    face.CopyBlock(strip, 32, 0, 32, 32, 0, 0);
    face.SetFillColour(platform::Rgb(255, 0, 0));
    face.FillCircle(16, 16, 4);
    face.MakeDrawingThePicture();
    caption.SetFont({"Tahoma", 10});
    caption.PrintCentred("Menu");
    caption.DrawText(2, 2, "x");
}

TEST_F(Win32FormScaleTest, MovedToAScreenOfAnotherScaleItIsDrawnAgainAtThatScale) {
    platform::PictureBox& strip = form_->AddPictureBox(nullptr);
    strip.SetBounds(0, 0, 1, 1);
    strip.SetAutoSize(true);
    ASSERT_TRUE(strip.LoadPicture("config_on.bmp"));
    platform::PictureBox& face = form_->AddPictureBox(nullptr);
    face.SetBounds(0, 40, 32, 32);
    platform::PictureBox& caption = form_->AddPictureBox(nullptr);
    caption.SetBounds(40, 40, 70, 40);
    DrawFaces(strip, face, caption);
    int changes = 0;
    form_->OnDisplayChange([&] { ++changes; });
    bool shown = false;
    form_->OnFirstShown([&] { shown = true; });
    form_->Show();
    ASSERT_TRUE(WaitFor([&] { return shown; }));

    // To a 96 dpi screen and back, the window where Windows suggests, as Windows sends it.
    const int screenDpi = ScreenDpi();
    for (const int dpi : {96, screenDpi}) {
        SCOPED_TRACE(dpi);
        const int scale = platform::ScaleStepForDpi(dpi);
        const auto s = [scale](int design) { return platform::ScaledPixels(design, scale); };
        RECT suggested{70, 50, 70 + s(120), 50 + s(90)};
        const int before = changes;
        SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        ASSERT_TRUE(WaitFor([&] { return changes == before + 1; }));

        RECT r{};
        GetWindowRect(Window(), &r);
        EXPECT_EQ(r.left, 70);
        EXPECT_EQ(r.top, 50);
        EXPECT_EQ(r.right - r.left, s(120));
        EXPECT_EQ(r.bottom - r.top, s(90));
        EXPECT_EQ(form_->OuterSize(), (platform::Size{120, 90}));
        HWND faceWindow = ChildWindowFromPointEx(Window(), POINT{s(1), s(41)}, CWP_ALL);
        GetClientRect(faceWindow, &r);
        EXPECT_EQ(r.right, s(32));

        // The picture is the new scale's own; the drawings are as drawn afresh at it.
        const FilePicture picture = ReadPicture(AssetPath("config_on.bmp", scale));
        EXPECT_EQ(strip.ReadPixels(), picture.pixels);
        platform::PictureBox& freshFace = form_->AddPictureBox(nullptr);
        freshFace.SetBounds(0, 80, 32, 32);
        platform::PictureBox& freshCaption = form_->AddPictureBox(nullptr);
        freshCaption.SetBounds(40, 80, 70, 40);
        DrawFaces(strip, freshFace, freshCaption);
        EXPECT_EQ(face.PixelSize(), (platform::Size{s(32), s(32)}));
        EXPECT_EQ(face.ReadPixels(), freshFace.ReadPixels());
        EXPECT_EQ(caption.ReadPixels(), freshCaption.ReadPixels());
    }

    // Another size of screen at the same scale: the window stays as it is, the program docks.
    const int before = changes;
    SendMessageW(Window(), WM_DISPLAYCHANGE, 24, MAKELPARAM(1280, 1024));
    ASSERT_TRUE(WaitFor([&] { return changes == before + 1; }));
    RECT r{};
    GetWindowRect(Window(), &r);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, S(120));
}

TEST_F(Win32FormScaleTest, HandsAreTheScalesOwn) {
    form_->SetPointer(platform::Pointer::UpHand);
    form_->Show();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Window()) != FALSE; }));
    SendMessageW(Window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    HCURSOR cursor = GetCursor();
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    BITMAP mask{};
    ASSERT_NE(GetObjectW(info.hbmMask, sizeof mask, &mask), 0);
    // The file's first entry: its width, and its hot spot, as drawn for the scale.
    std::FILE* file = std::fopen(AssetPath("up_hand.cur", scale_).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char header[22] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
    std::fclose(file);
    const int width = header[6] != 0 ? header[6] : 256;
    EXPECT_EQ(mask.bmWidth, width);
    EXPECT_EQ(static_cast<int>(info.xHotspot), header[10] | (header[11] << 8));
    EXPECT_EQ(static_cast<int>(info.yHotspot), header[12] | (header[13] << 8));
    EXPECT_NE(width, 32);  // not the design's own size
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
}

}  // namespace
