// The screen's metrics, the pointer's place and the system colours on Win32.
#include "platform/win32/form/metrics.h"

#include "platform/common/display_scale.h"
#include "platform/form.h"

#include <windows.h>

namespace platform {
namespace win32 {
namespace {

// The dots per inch of the primary screen as the (DPI-aware) program sees them.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int value = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return value > 0 ? value : 96;
}

int& Scale() {
    static int scale = ScaleStepForDpi(ScreenDpi());
    return scale;
}

// Floor division, also for places left of or above the screen's origin.
int FloorDivide(long long value, int divisor) {
    return static_cast<int>(value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor));
}

}  // namespace

int DisplayScale() {
    return Scale();
}

void SetDisplayScale(int percent) {
    Scale() = percent;
}

int WindowDpi(HWND window) {
    // Windows 10 and later know each window's screen; earlier ones only the primary's.
    using DpiOfWindow = UINT(WINAPI*)(HWND);
    static const auto dpiOfWindow = reinterpret_cast<DpiOfWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const int dpi =
        window != nullptr && dpiOfWindow != nullptr ? static_cast<int>(dpiOfWindow(window)) : 0;
    return dpi > 0 ? dpi : ScreenDpi();
}

int ToScreen(int designPixels) {
    return ScaledPixels(designPixels, DisplayScale());
}

int ToDesign(int screenPixels) {
    // The largest design pixel whose screen pixels start at or before this one: with a half
    // rounding up, d starts at or before s while d * scale < 100 * s + 50.
    const int scale = DisplayScale();
    return FloorDivide(100LL * screenPixels + 49, scale);
}

int DesignCovering(int screenPixels) {
    const int scale = DisplayScale();
    return -FloorDivide(-100LL * screenPixels, scale);
}

}  // namespace win32

Colour SystemWindowColour() {
    // A COLORREF keeps red in the lowest byte, as Colour does.
    return static_cast<Colour>(GetSysColor(COLOR_WINDOW));
}

Colour SystemWindowTextColour() {
    return static_cast<Colour>(GetSysColor(COLOR_WINDOWTEXT));
}

Rect WorkArea() {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        return {};
    }
    return {win32::ToDesign(area.left), win32::ToDesign(area.top), win32::ToDesign(area.right),
            win32::ToDesign(area.bottom)};
}

// Twips of the design's pixels: a window drawn at a display scale counts 15 twips a pixel, as
// at 96 dpi, whatever dpi between two scales the screen has.
double TwipsPerPixelX() {
    return win32::DisplayScale() != 100 ? 15.0 : 1440.0 / win32::ScreenDpi();
}

double TwipsPerPixelY() {
    return TwipsPerPixelX();
}

bool SetCursorPos(int x, int y) {
    return ::SetCursorPos(win32::ToScreen(x), win32::ToScreen(y)) != FALSE;
}

Point CursorPos() {
    POINT p{};
    if (!GetCursorPos(&p)) {
        return {};
    }
    return {win32::ToDesign(p.x), win32::ToDesign(p.y)};
}

}  // namespace platform
