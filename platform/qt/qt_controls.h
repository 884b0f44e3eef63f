// The form's controls on Qt, each made inside its container widget, which owns it. Each kind
// lives in a file of its own (qt_picture_box.cpp, qt_list_box.cpp, qt_label.cpp, qt_timer.cpp).
#pragma once
#include <QWidget>
#include <memory>

#include "platform/form.h"

namespace platform::qt {

PictureBox& NewPictureBox(QWidget* container);
ListBox& NewListBox(QWidget* container);
Label& NewLabel(QWidget* container);
// A timer belongs to no widget: the form keeps it.
std::unique_ptr<Timer> NewTimer();

}  // namespace platform::qt
