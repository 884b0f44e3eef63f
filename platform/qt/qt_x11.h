// What Qt does not do for the window on X11.
#pragma once
#include <QWidget>

namespace platform::qt {

// Keeps the window out of the task bar and the pager (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER). Before the window is mapped the state is written as a property,
// afterwards asked of the window manager. Does nothing on other platforms.
void SkipTaskbar(QWidget* window);

}  // namespace platform::qt
