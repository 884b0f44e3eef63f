// The form's fonts on Win32.
#pragma once
#include "platform/form.h"

#include <windows.h>

namespace platform::win32 {

// The font of a FontSpec, sized in pixels at 96 dots per inch drawn at the display scale, so
// that text fits its pixel-sized controls on any screen; Windows' font mapper takes a family
// that is not installed to a like one. The caller owns it.
HFONT MappedFont(const FontSpec& spec);
// The desktop's message font, sized the same way. The caller owns it.
HFONT DesktopFont();

}  // namespace platform::win32
