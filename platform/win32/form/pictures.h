// The program's own pictures, pointers and icon, from the executable's resources.
#pragma once
#include <optional>
#include <string>

#include "platform/form.h"
#include "platform/win32/form/dib_surface.h"

#include <windows.h>

namespace platform::win32 {

// One of the program's pictures by file name ("skin0.bmp") as a 32-bit surface in the screen's
// pixels at the display scale; empty when there is no such picture or it cannot be decoded.
DibSurface ProgramPicture(const std::string& name);
// Its size in the design's pixels from the header alone; none when missing.
std::optional<Size> ProgramPictureSize(const std::string& name);

// The pointer's cursor (shared, never destroyed); the program's own hands come from their
// .cur resources drawn for the display scale.
HCURSOR PointerCursor(Pointer pointer);

// One of the program's icons by file name ("window_icon.ico") at the given size; null when
// missing. The caller owns it.
HICON ProgramIcon(const std::string& name, int size);

}  // namespace platform::win32
