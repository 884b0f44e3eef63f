// The program's own pictures, pointers and fonts on Qt.
#pragma once
#include <QCursor>
#include <QFont>
#include <QImage>
#include <string>

#include "platform/form.h"

namespace platform::qt {

// One of the program's pictures by file name ("skin0.bmp"); a null image when missing.
QImage ProgramPicture(const std::string& name);
// The size of a program picture from its header, without decoding it; invalid when missing
// or unreadable.
QSize ProgramPictureSize(const std::string& name);

// The pointer's cursor; the program's own hands come from their .cur pictures with the hot
// spot stored in the file.
QCursor PointerCursor(Pointer pointer);

// The font, with a family that is not installed mapped to a metric-compatible one. Sizes
// are kept in pixels at 96 dots per inch, so text fits its pixel-sized controls on any screen.
QFont MappedFont(const FontSpec& spec);

// Registers the font substitutions; called once, before any font is used.
void RegisterFontSubstitutes();

}  // namespace platform::qt
