// The screen's metrics, the pointer's place and the system colours on Win32.
#include "platform/win32/form/metrics.h"

#include "platform/form.h"

#include <windows.h>

namespace platform {
namespace win32 {
namespace {

// The dots per inch of the primary screen as the (DPI-aware) program sees them.
int ScreenDpi() {
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int value = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
        return value > 0 ? value : 96;
    }();
    return dpi;
}

}  // namespace

int PixelScale() {
    static const int scale = ScreenDpi() / 96 > 1 ? ScreenDpi() / 96 : 1;
    return scale;
}

int ToDesign(int screenPixels) {
    const int scale = PixelScale();
    const int quotient = screenPixels / scale;
    return screenPixels % scale < 0 ? quotient - 1 : quotient;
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

// Twips of the design's pixels: a window scaled by 2 at 192 dpi counts 15 twips a pixel, as
// at 96; 144 dpi, not scaled, counts 10.
double TwipsPerPixelX() {
    return 1440.0 * win32::PixelScale() / win32::ScreenDpi();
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
