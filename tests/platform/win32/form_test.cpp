// The form on raw Win32 under Wine on Xvfb, checked through Win32 itself: the window's styles
// and region, pictures from the resources, drawing, the list order, the timer's sleeping
// ticks, tooltips and the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lang/list_order.h"
#include "platform/form.h"
#include "tests/platform/win32/form_fixture.h"

// After <windows.h>, whose types it uses.
#include <commctrl.h>

using platform::Rect;
using platform::Rgb;

namespace {

class Win32FormTest : public Win32FormFixture {
  protected:
    // The child window of the form (or of a container) at a point of its client area.
    static HWND ChildAt(HWND parent, int x, int y) {
        return ChildWindowFromPointEx(parent, POINT{x, y}, CWP_ALL);
    }
    // The form's tooltip window (a test's only one).
    static HWND ToolTipsWindow() {
        HWND tips = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM found) {
                wchar_t name[64] = {};
                GetClassNameW(w, name, 64);
                if (std::wstring(name) == TOOLTIPS_CLASSW) {
                    *reinterpret_cast<HWND*>(found) = w;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tips));
        return tips;
    }
    // The tooltip text the tooltip window holds for a control's window.
    std::wstring ToolTipOf(HWND tips, HWND control) const {
        wchar_t text[80] = {};
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Window();
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = text;
        SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
        return text;
    }
};

// The pixels of an uncompressed 24-bit BMP file, rows from the top, 0x00RRGGBB.
std::vector<std::uint32_t> FilePixels(const std::string& path, int& width, int& height) {
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        std::fclose(file);
    }
    auto at = [&](std::size_t i, int size) {
        std::uint32_t v = 0;
        for (int k = size - 1; k >= 0; --k) {
            v = (v << 8) | bytes.at(i + static_cast<std::size_t>(k));
        }
        return v;
    };
    const std::size_t offset = at(10, 4);
    width = static_cast<int>(at(18, 4));
    height = static_cast<int>(at(22, 4));
    EXPECT_EQ(at(28, 2), 24u) << path;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = offset + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            pixels.push_back(at(row + static_cast<std::size_t>(x) * 3, 3));
        }
    }
    return pixels;
}

std::uint32_t PixelOf(platform::Colour colour) {
    // Red in the lowest byte of a colour, blue in the lowest of a pixel.
    return ((colour & 255) << 16) | (colour & 0xFF00) | ((colour >> 16) & 255);
}

TEST_F(Win32FormTest, IsAPopupToolWindowKeptOnTopOnlyWhenAsked) {
    const LONG style = GetWindowLongW(Window(), GWL_STYLE);
    const LONG extended = GetWindowLongW(Window(), GWL_EXSTYLE);
    EXPECT_NE(style & WS_POPUP, 0);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);
    // A tool window is never in the task bar; an app window would be.
    EXPECT_NE(extended & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(extended & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(extended & WS_EX_TOPMOST, 0);

    // Asked before the window is shown, and while it is.
    form_->SetTopMost(true);
    EXPECT_TRUE(form_->TopMost());
    form_->Show();
    EXPECT_NE(GetWindowLongW(Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    form_->SetTopMost(false);
    EXPECT_EQ(GetWindowLongW(Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    form_->SetTopMost(true);
    EXPECT_NE(GetWindowLongW(Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(reinterpret_cast<HWND>(form_->NativeId()), Window());
}

TEST_F(Win32FormTest, ShowsWhereMovedWithItsIconAndRaisesFirstShownAndActivateOnce) {
    int shown = 0, activated = 0, closed = 0;
    form_->OnFirstShown([&] { ++shown; });
    form_->OnActivate([&] { ++activated; });
    form_->OnClose([&] { ++closed; });
    // The icon, given before the form shows, is set once it has.
    form_->SetIcon("window_icon.ico");
    auto icon = [&](WPARAM size) { return SendMessageW(Window(), WM_GETICON, size, 0); };
    EXPECT_EQ(icon(ICON_BIG), 0);
    form_->Show();
    EXPECT_TRUE(WaitFor([&] { return shown == 1 && activated == 1; }));
    EXPECT_TRUE(form_->Visible());
    EXPECT_NE(icon(ICON_BIG), 0);
    EXPECT_NE(icon(ICON_SMALL), 0);
    RECT r{};
    GetWindowRect(Window(), &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 90);
    EXPECT_EQ(form_->Place(), (platform::Point{40, 30}));
    EXPECT_EQ(form_->InnerSize(), (platform::Size{120, 90}));
    EXPECT_EQ(form_->ClientToScreen({5, 6}), (platform::Point{45, 36}));

    // Closing hides it and tells the program; showing again raises neither event again.
    SendMessageW(Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form_->Visible());
    form_->Show();
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(activated, 1);
}

TEST_F(Win32FormTest, RegionIsTheUnionOfTheRectangles) {
    // Overlapping, touching and one-pixel rectangles, given in no particular order; an empty
    // one adds nothing.
    const std::vector<Rect> rects = {{10, 20, 60, 25}, {0, 0, 5, 1},     {30, 10, 40, 70},
                                     {60, 20, 70, 25}, {80, 80, 81, 81}, {50, 50, 50, 60}};
    form_->SetRegion(rects);
    EXPECT_EQ(form_->Region(), rects);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(Window(), region), ERROR);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) {
            const bool inside = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
            ASSERT_EQ(PtInRegion(region, x, y) != FALSE, inside) << x << "," << y;
        }
    }
    DeleteObject(region);

    form_->ClearRegion();
    EXPECT_TRUE(form_->Region().empty());
    region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(Window(), region), ERROR);
    DeleteObject(region);
}

TEST_F(Win32FormTest, PicturesComeFromTheResourcesPixelForPixel) {
    platform::PictureBox& box = form_->AddPictureBox(nullptr);
    box.SetAutoSize(true);
    EXPECT_FALSE(box.LoadPicture("no_such_picture.bmp"));
    for (const char* name : {"config_on.bmp", "faces_coloured.bmp"}) {
        ASSERT_TRUE(box.LoadPicture(name)) << name;
        int width = 0, height = 0;
        const std::vector<std::uint32_t> expected =
            FilePixels(std::string(VM_ASSETS_DIR) + "/" + name, width, height);
        EXPECT_EQ(box.Width(), width) << name;
        EXPECT_EQ(box.Height(), height) << name;
        EXPECT_EQ(box.ReadPixels(), expected) << name;
    }
    // A run-length encoded 8-bit skin decodes to its size with many colours.
    ASSERT_TRUE(box.LoadPicture("skin0.bmp"));
    EXPECT_EQ(box.Width(), 289);
    EXPECT_EQ(box.Height(), 447);
    const std::vector<std::uint32_t> skin = box.ReadPixels();
    EXPECT_GT(std::set<std::uint32_t>(skin.begin(), skin.end()).size(), 16u);

    // Another box takes a copy of what this one shows.
    platform::PictureBox& copy = form_->AddPictureBox(nullptr);
    copy.SetAutoSize(true);
    copy.SetPictureFrom(box);
    EXPECT_EQ(copy.ReadPixels(), skin);
    EXPECT_EQ(box.ReadPixels(), skin);
    // Taken before either decoded it, and shown.
    ASSERT_TRUE(box.LoadPicture("faces_faded.bmp"));
    copy.SetPictureFrom(box);
    form_->Show();
    EXPECT_EQ(copy.Width(), 544);
    EXPECT_EQ(copy.ReadPixels(), box.ReadPixels());
    // Drawn on, a box shows its drawing over the picture.
    copy.SetForeColour(Rgb(255, 0, 0));
    copy.SetFillColour(Rgb(255, 0, 0));
    copy.FillCircle(5, 5, 2);
    EXPECT_EQ(copy.ReadPixels()[5 * 544 + 5], 0x00FF0000u);
    EXPECT_NE(box.ReadPixels()[5 * 544 + 5], 0x00FF0000u);
}

TEST_F(Win32FormTest, DrawsCirclesBlocksAndTextOnItsSurface) {
    platform::PictureBox& box = form_->AddPictureBox(nullptr);
    box.SetBounds(0, 0, 60, 40);
    const platform::Colour back = Rgb(0, 0, 255), fore = Rgb(255, 0, 0), fill = Rgb(0, 255, 0);
    box.SetBackColour(back);
    box.SetForeColour(fore);
    box.SetFillColour(fill);
    box.ClearPicture();
    box.FillCircle(20, 20, 8);
    std::vector<std::uint32_t> pixels = box.ReadPixels();
    auto at = [&](int x, int y) { return pixels.at(static_cast<std::size_t>(y) * 60 + x); };
    // The pixel layout: blue in the lowest byte.
    EXPECT_EQ(at(0, 0), 0x000000FFu);
    EXPECT_EQ(at(20, 20), PixelOf(fill));
    EXPECT_EQ(at(28, 20), PixelOf(fore));  // the outline, on both sides
    EXPECT_EQ(at(12, 20), PixelOf(fore));
    EXPECT_EQ(at(29, 20), PixelOf(back));
    EXPECT_EQ(at(11, 20), PixelOf(back));

    // A block of another box, copied as it is.
    platform::PictureBox& source = form_->AddPictureBox(nullptr);
    source.SetBounds(0, 0, 10, 10);
    source.SetBackColour(Rgb(1, 2, 3));
    source.ClearPicture();
    box.CopyBlock(source, 0, 0, 4, 3, 50, 30);
    pixels = box.ReadPixels();
    EXPECT_EQ(at(50, 30), PixelOf(Rgb(1, 2, 3)));
    EXPECT_EQ(at(53, 32), PixelOf(Rgb(1, 2, 3)));
    EXPECT_EQ(at(54, 32), PixelOf(back));
    EXPECT_EQ(at(53, 33), PixelOf(back));

    // Text in the fore colour, within the measured box at the place given.
    box.SetFont({"Tahoma", 8});
    const platform::Size one = box.MeasureText("W");
    const platform::Size three = box.MeasureText("WWW");
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);
    EXPECT_GT(three.width, 2 * one.width);
    box.ClearPicture();
    box.DrawText(30, 2, "WWW");
    pixels = box.ReadPixels();
    int inked = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            if (at(x, y) != PixelOf(back)) {
                ++inked;
                EXPECT_TRUE(x >= 30 && x < 30 + three.width && y >= 2 && y < 2 + three.height)
                    << x << "," << y;
            }
        }
    }
    EXPECT_GT(inked, 10);
}

TEST_F(Win32FormTest, PrintsACaptionCentred) {
    platform::PictureBox& box = form_->AddPictureBox(nullptr);
    box.SetBounds(0, 0, 80, 30);
    box.SetBackColour(Rgb(255, 255, 255));
    box.SetForeColour(Rgb(0, 0, 0));
    box.PrintCentred("Menu");
    const std::vector<std::uint32_t> pixels = box.ReadPixels();
    int left = 80, right = -1, top = 30, bottom = -1;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (pixels[static_cast<std::size_t>(y) * 80 + x] != 0x00FFFFFFu) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0) << "nothing printed";
    const platform::Size size = box.MeasureText("Menu");
    const int x = (80 - size.width) / 2, y = (30 - size.height) / 2;
    EXPECT_GE(left, x);
    EXPECT_LT(right, x + size.width);
    EXPECT_GE(top, y);
    EXPECT_LT(bottom, y + size.height);
}

TEST_F(Win32FormTest, ListKeepsTheProgramsOrderNotTheLocales) {
    platform::ListBox& list = form_->AddListBox(nullptr);
    list.SetBounds(0, 0, 100, 80);
    form_->Show();
    HWND hwnd = ChildAt(Window(), 5, 5);
    ASSERT_NE(hwnd, Window());
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & LBS_SORT, 0);
    const std::vector<std::string> entries = {
        "b", "\u00C9mile", "Eric", "a", "Emile", "\u00E9mile", "B", "z", "\u00C4rger"};
    int clicks = 0;
    list.OnClick([&] { ++clicks; });
    for (const bool sorted : {true, false}) {
        list.Clear();
        list.SetOrder(sorted ? CompareListTexts : nullptr);
        for (const std::string& e : entries) {
            list.Add(e);
        }
        std::vector<std::string> expected = entries;
        if (sorted) {
            std::stable_sort(expected.begin(), expected.end(), ListOrderLess());
        }
        ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
        ASSERT_EQ(SendMessageW(hwnd, LB_GETCOUNT, 0, 0), list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Item(i), expected[static_cast<std::size_t>(i)]) << sorted << i;
            // What the list box itself shows, in that order.
            wchar_t shown[64] = {};
            SendMessageW(hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(shown));
            char narrow[128] = {};
            WideCharToMultiByte(CP_UTF8, 0, shown, -1, narrow, sizeof narrow, nullptr, nullptr);
            EXPECT_EQ(std::string(narrow), expected[static_cast<std::size_t>(i)]);
        }
    }
    EXPECT_EQ(list.Item(-1), "");
    EXPECT_EQ(list.Item(list.Count()), "");

    // Selecting, from the program or in the list box, is a click; the same entry again or
    // none is not.
    EXPECT_EQ(list.SelectedIndex(), -1);
    list.Select(2);
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_EQ(SendMessageW(hwnd, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(clicks, 1);
    list.Select(2);
    list.Select(-1);
    EXPECT_EQ(list.SelectedIndex(), -1);
    EXPECT_EQ(clicks, 1);
    SendMessageW(hwnd, LB_SETCURSEL, 4, 0);
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(hwnd));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(list.SelectedIndex(), 4);
}

TEST_F(Win32FormTest, TimerSleepsThroughTicksYetKeepsItsRhythm) {
    platform::Timer& timer = form_->AddTimer();
    timer.SetInterval(10);
    int ticks = 0, asked = 0, ahead = 5;
    timer.OnTimer([&] { ++ticks; });
    timer.SetTicksUntilNeeded([&] {
        ++asked;
        return ahead;
    });
    const auto start = std::chrono::steady_clock::now();
    timer.SetEnabled(true);
    WaitFor([&] { return ticks >= 50; }, 5000);
    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Every 10 ms counted, whatever the timer resolution, though it woke about every fifth.
    EXPECT_GE(ticks, 50);
    EXPECT_NEAR(ticks, elapsed / 10, 8) << elapsed << " ms";
    EXPECT_LE(asked, ticks / 5 + 3);
    EXPECT_EQ(timer.Interval(), 10);

    // Nothing needed: it sleeps until re-armed, then raises the ticks slept through.
    ahead = 0;
    WaitFor([&] { return false; }, 60);
    const int before = ticks;
    WaitFor([&] { return false; }, 200);
    EXPECT_EQ(ticks, before);
    timer.Rearm();
    EXPECT_GE(ticks, before + 15);  // at least the 200 ms slept through, at once
    const int rearmed = ticks;
    ahead = 1;
    EXPECT_TRUE(WaitFor([&] { return ticks > rearmed + 3; }, 2000));

    // Wake-ups that come late, as with Windows' 15.6 ms timer (here: the events are handled
    // only every 25 ms), still count every 10 ms that passed.
    const int slowStart = ticks;
    const auto slowBegin = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - slowBegin < std::chrono::milliseconds(600)) {
        application->ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    application->ProcessEvents();
    const double slowElapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - slowBegin)
            .count();
    EXPECT_NEAR(ticks - slowStart, slowElapsed / 10, 6) << slowElapsed << " ms";

    timer.SetEnabled(false);
    const int stopped = ticks;
    WaitFor([&] { return false; }, 100);
    EXPECT_EQ(ticks, stopped);
}

TEST_F(Win32FormTest, ToolTipsCarryTheControlsText) {
    platform::PictureBox& box = form_->AddPictureBox(nullptr);
    box.SetBounds(10, 10, 30, 30);
    platform::Label& label = form_->AddLabel(nullptr);
    label.SetBounds(50, 10, 60, 30);
    label.SetText("Caf\u00E9");
    EXPECT_EQ(label.Text(), "Caf\u00E9");
    // The tooltip window comes once the shown form's queue is handled.
    form_->Show();
    ASSERT_TRUE(WaitFor([] { return ToolTipsWindow() != nullptr; }));
    HWND boxWindow = ChildAt(Window(), 15, 15);
    HWND labelWindow = ChildAt(Window(), 55, 15);
    ASSERT_NE(boxWindow, nullptr);
    ASSERT_NE(labelWindow, boxWindow);

    box.SetToolTip("Caf\u00E9 \u00FCber");
    label.SetToolTip("second");
    EXPECT_EQ(box.ToolTip(), "Caf\u00E9 \u00FCber");
    HWND tips = ToolTipsWindow();
    ASSERT_NE(tips, nullptr);
    auto textOf = [&](HWND control) { return ToolTipOf(tips, control); };
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 2);
    EXPECT_EQ(textOf(boxWindow), L"Caf\u00E9 \u00FCber");
    EXPECT_EQ(textOf(labelWindow), L"second");
    box.SetToolTip("changed");
    EXPECT_EQ(textOf(boxWindow), L"changed");
    box.SetToolTip("");
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
}

// The closed window's panel holds most controls, and the picture holders never show: a
// control gets its window when it first shows with its container (or when asked where it is),
// keeping all it was given before.
TEST_F(Win32FormTest, ControlsGetTheirWindowsWhenTheyFirstShow) {
    platform::PictureBox& holder = form_->AddPictureBox(nullptr);
    holder.SetVisible(false);
    holder.SetBounds(0, 0, 10, 10);
    platform::PictureBox& panel = form_->AddPictureBox(nullptr);
    panel.SetBounds(0, 0, 120, 90);
    panel.SetVisible(false);
    platform::PictureBox& button = form_->AddPictureBox(&panel);
    button.SetBounds(20, 10, 30, 30);
    button.SetToolTip("waiting tip");
    platform::PictureBox& disabled = form_->AddPictureBox(&panel);
    disabled.SetBounds(60, 10, 30, 30);
    disabled.SetEnabled(false);
    platform::PictureBox& banner = form_->AddPictureBox(&panel);
    banner.SetBounds(0, 50, 120, 40);
    platform::Label& label = form_->AddLabel(&banner);
    label.SetBounds(5, 5, 50, 20);
    label.SetVisible(false);
    label.SetText("later");
    // A list filled and chosen from while it waits; one never shown gets no window at all.
    platform::ListBox& list = form_->AddListBox(&panel);
    list.SetBounds(0, 40, 60, 10);
    list.SetOrder(CompareListTexts);
    for (const char* entry : {"b", "c", "a"}) {
        list.Add(entry);
        if (std::string(entry) == "c") {
            list.Select(1);  // "c", moved down by "a"
        }
    }
    platform::ListBox& sorter = form_->AddListBox(nullptr);
    sorter.SetVisible(false);
    sorter.Add("x");
    form_->Show();
    ASSERT_TRUE(WaitFor([] { return ToolTipsWindow() != nullptr; }));

    EXPECT_EQ(GetWindow(Window(), GW_CHILD), nullptr);
    EXPECT_FALSE(holder.Visible());
    EXPECT_TRUE(button.Visible());
    EXPECT_FALSE(disabled.Enabled());
    EXPECT_FALSE(label.Visible());
    EXPECT_EQ(label.Text(), "later");
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_EQ(list.Item(2), "c");

    // Asked where it is, a waiting control takes its window at once, in its container's.
    EXPECT_EQ(disabled.ClientToScreen({0, 0}), (platform::Point{100, 40}));
    HWND panelWindow = ChildAt(Window(), 1, 1);
    ASSERT_NE(panelWindow, Window());
    HWND disabledWindow = ChildAt(panelWindow, 65, 15);
    ASSERT_NE(disabledWindow, panelWindow);
    EXPECT_FALSE(IsWindowEnabled(disabledWindow));
    EXPECT_EQ(ChildAt(panelWindow, 25, 15), panelWindow);

    panel.SetVisible(true);
    HWND buttonWindow = ChildAt(panelWindow, 25, 15);
    ASSERT_NE(buttonWindow, panelWindow);
    RECT place{};
    GetWindowRect(buttonWindow, &place);
    MapWindowPoints(nullptr, panelWindow, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ((std::vector<long>{place.left, place.top, place.right, place.bottom}),
              (std::vector<long>{20, 10, 50, 40}));
    EXPECT_TRUE(IsWindowVisible(buttonWindow));
    HWND tips = ToolTipsWindow();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(ToolTipOf(tips, buttonWindow), L"waiting tip");
    // The banner's hidden label gets its window when it shows.
    HWND bannerWindow = ChildAt(panelWindow, 10, 60);
    ASSERT_NE(bannerWindow, panelWindow);
    EXPECT_EQ(GetWindow(bannerWindow, GW_CHILD), nullptr);
    label.SetVisible(true);
    HWND labelWindow = GetWindow(bannerWindow, GW_CHILD);
    ASSERT_NE(labelWindow, nullptr);
    EXPECT_TRUE(IsWindowVisible(labelWindow));
    EXPECT_FALSE(holder.Visible());

    HWND listWindow = ChildAt(panelWindow, 5, 45);
    ASSERT_NE(listWindow, panelWindow);
    ASSERT_EQ(SendMessageW(listWindow, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(listWindow, LB_GETCURSEL, 0, 0), 2);
    wchar_t first[8] = {};
    SendMessageW(listWindow, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(std::wstring(first), L"a");
    // One list window: the hidden sorting list has none.
    int lists = 0;
    EnumChildWindows(
        Window(),
        [](HWND w, LPARAM count) {
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            *reinterpret_cast<int*>(count) += lstrcmpiW(name, L"LISTBOX") == 0 ? 1 : 0;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&lists));
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(sorter.Item(0), "x");
}

TEST_F(Win32FormTest, MouseHandlersGetButtonShiftAndPlace) {
    platform::PictureBox& panel = form_->AddPictureBox(nullptr);
    panel.SetBounds(0, 0, 100, 80);
    platform::PictureBox& button = form_->AddPictureBox(&panel);
    button.SetBounds(20, 10, 30, 30);
    form_->Show();
    HWND hwnd = ChildAt(ChildAt(Window(), 1, 1), 25, 15);
    ASSERT_NE(hwnd, nullptr);
    std::vector<std::vector<int>> downs, moves;
    int clicks = 0;
    button.OnMouseDown([&](int b, int s, int x, int y) { downs.push_back({b, s, x, y}); });
    button.OnMouseMove([&](int b, int s, int x, int y) { moves.push_back({b, s, x, y}); });
    button.OnClick([&] { ++clicks; });
    EXPECT_EQ(button.ClientToScreen({0, 0}), (platform::Point{60, 40}));

    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(3, 4));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(5, 6));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button.HasFocus());
    // Released outside the control: no click; a right press is a MouseDown only.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-2), 4));
    SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8));
    SendMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(7, 8));
    // A double-click's second press is neither a MouseDown nor, released, a click.
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 4));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(clicks, 1);
    const std::vector<std::vector<int>> expectedDowns = {{platform::LeftButton, 1, 3, 4},
                                                         {platform::LeftButton, 0, 3, 4},
                                                         {platform::RightButton, 0, 7, 8}};
    EXPECT_EQ(downs, expectedDowns);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], (std::vector<int>{platform::LeftButton, 2, 5, 6}));
}

TEST_F(Win32FormTest, PointersComeFromTheResourcesAndShowAtOnce) {
    platform::PictureBox& box = form_->AddPictureBox(nullptr);
    box.SetBounds(0, 0, 80, 60);
    form_->Show();
    ASSERT_TRUE(platform::SetCursorPos(70, 60));  // over the box
    ASSERT_TRUE(WaitFor([&] {
        return WindowFromPoint(POINT{70, 60}) == ChildAt(Window(), 30, 30);
    }));
    box.SetPointer(platform::Pointer::Hourglass);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(box.GetPointer(), platform::Pointer::Hourglass);
    // The program's own hand, with the hot spot its .cur file gives.
    box.SetPointer(platform::Pointer::UpHand);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(GetCursor(), &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 6u);
    EXPECT_EQ(info.yHotspot, 0u);
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
}

TEST_F(Win32FormTest, MovesThePointerAndReadsItBack) {
    ASSERT_TRUE(platform::SetCursorPos(123, 45));
    EXPECT_EQ(platform::CursorPos(), (platform::Point{123, 45}));
    const Rect area = platform::WorkArea();
    EXPECT_GT(area.right - area.left, 0);
    EXPECT_LE(area.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_DOUBLE_EQ(platform::TwipsPerPixelX(), 15.0);  // Xvfb's 96 dots per inch
}

}  // namespace

namespace {

// The colour of a pixel of a window as the screen shows it (RGB, red lowest).
platform::Colour ShownPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return static_cast<platform::Colour>(colour);
}

TEST_F(Win32FormTest, KeysReachTheFocusedControlTabAmongThemAndTheListKeepsItsArrows) {
    platform::PictureBox& panel = form_->AddPictureBox(nullptr);
    panel.SetBounds(0, 0, 120, 90);
    platform::PictureBox& button = form_->AddPictureBox(&panel);
    button.SetBounds(20, 10, 30, 30);
    button.SetBackColour(Rgb(255, 255, 255));
    platform::ListBox& list = form_->AddListBox(&panel);
    list.SetBounds(0, 50, 60, 40);
    for (const char* entry : {"a", "b", "c"}) {
        list.Add(entry);
    }
    list.Select(0);
    std::vector<std::vector<int>> buttonKeys, listKeys;
    int listClicks = 0;
    button.OnKeyDown([&](int key, int shift) { buttonKeys.push_back({key, shift}); });
    list.OnKeyDown([&](int key, int shift) { listKeys.push_back({key, shift}); });
    list.OnClick([&] { ++listClicks; });
    form_->Show();
    SetForegroundWindow(Window());
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == Window(); }));
    ASSERT_TRUE(button.SetFocus());
    ASSERT_TRUE(WaitFor([&] { return GetFocus() != nullptr; }));

    const std::vector<std::vector<int>> expected = {
        {platform::KeyTab, 0},   {platform::KeyTab, 1},    {platform::KeyReturn, 0},
        {platform::KeySpace, 0}, {platform::KeyEscape, 0}, {platform::KeyLeft, 0},
        {platform::KeyDown, 0}};
    TypeKey(VK_TAB);
    TypeKey(VK_TAB, true);
    for (const WORD key : {VK_RETURN, VK_SPACE, VK_ESCAPE, VK_LEFT, VK_DOWN}) {
        TypeKey(key);
    }
    ASSERT_TRUE(WaitFor([&] { return buttonKeys.size() >= expected.size(); }));
    EXPECT_EQ(buttonKeys, expected);

    // The list: Down moves its selection (a Click), Tab, Return and Escape go to the program.
    ASSERT_TRUE(list.SetFocus());
    listClicks = 0;
    TypeKey(VK_DOWN);
    TypeKey(VK_TAB);
    TypeKey(VK_RETURN);
    TypeKey(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return listKeys.size() >= 3; }));
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(listClicks, 1);
    EXPECT_EQ(listKeys,
              (std::vector<std::vector<int>>{
                  {platform::KeyTab, 0}, {platform::KeyReturn, 0}, {platform::KeyEscape, 0}}));

    // The focus mark: drawn over the picture, never part of it.
    const std::vector<std::uint32_t> picture = button.ReadPixels();
    HWND buttonWindow = ChildWindowFromPointEx(ChildAt(Window(), 1, 1), POINT{25, 15}, CWP_ALL);
    ASSERT_NE(buttonWindow, nullptr);
    const platform::FocusMark mark{true, Rgb(255, 236, 64), Rgb(44, 44, 6)};
    button.SetFocusMark(mark);
    EXPECT_EQ(button.GetFocusMark(), mark);
    UpdateWindow(buttonWindow);
    EXPECT_EQ(ShownPixel(buttonWindow, 0, 15), mark.dark);
    EXPECT_EQ(ShownPixel(buttonWindow, 1, 15), mark.light);
    EXPECT_EQ(ShownPixel(buttonWindow, 2, 15), mark.light);
    EXPECT_EQ(ShownPixel(buttonWindow, 15, 29), mark.dark);
    EXPECT_EQ(ShownPixel(buttonWindow, 15, 15), Rgb(255, 255, 255));
    EXPECT_EQ(button.ReadPixels(), picture);
    button.SetFocusMark({});
    UpdateWindow(buttonWindow);
    EXPECT_EQ(ShownPixel(buttonWindow, 1, 15), Rgb(255, 255, 255));
}

}  // namespace
