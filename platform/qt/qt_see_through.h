// A see-through window: under a compositor the form gets an ARGB visual, and whatever its
// widgets paint outside its outline is made transparent, so that only the outline's pixels
// are ever seen, whatever the compositor makes of the X shape.
#pragma once
#include <QRegion>

class QPainter;
class QWidget;

namespace platform::qt {

// Remembers the window's outline, in the screen's pixels of the window; an empty region
// means no outline (the whole rectangle shows).
void SetSeeThroughOutline(QWidget* window, const QRegion& screenPixels);

// After a widget has painted itself with the painter: its pixels outside its window's outline
// made transparent. Nothing when the window is not see-through or has no outline.
void KeepToOutline(const QWidget* widget, QPainter& painter);

}  // namespace platform::qt
