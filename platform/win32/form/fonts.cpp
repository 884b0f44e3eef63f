/*
 * Builds GDI fonts sized in design pixels at the display scale. MappedFont turns points into
 * 96-dpi pixels and scales them. DesktopFont reads the desktop's message font, brings its height
 * back to 96 dpi and scales it the same way; it falls back to MappedFont when the metrics can't be
 * read.
 */
#include "platform/win32/form/fonts.h"

#include <cmath>

#include "platform/win32/form/metrics.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {

HFONT MappedFont(const FontSpec& spec) {
    LOGFONTW font{};
    // For example, 8 points gives 8 × 96 / 72 = 10.67, rounded to 11 pixels; any result under 1 is
    // raised to 1.
    const long pixels = std::lround(spec.points * 96.0 / 72.0);
    font.lfHeight = -static_cast<LONG>(ToScreen(static_cast<int>(pixels > 1 ? pixels : 1)));
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    const std::wstring family = Widen(spec.family);
    // At most LF_FACESIZE - 1 characters are copied, so the zeroed last slot keeps the name
    // terminated.
    family.copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

HFONT DesktopFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return MappedFont({"Tahoma", 8});
    }
    // The desktop gives it in the screen's pixels; the design's pixels drawn at the scale.
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    // For example, a height of -16 at 120 dpi becomes MulDiv(-16, 96, 120) = -13 before ToScreen
    // scales it.
    metrics.lfMessageFont.lfHeight =
        ToScreen(MulDiv(metrics.lfMessageFont.lfHeight, 96, dpi > 0 ? dpi : 96));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace platform::win32
