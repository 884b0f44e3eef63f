// Lets the window handle its pending events in the middle of a long operation (a download
// does so after every block). The window installs its hook once it exists; until then, and
// with no window at all, DoEvents does nothing.
#pragma once

using DoEventsHook = void (*)();

void DoEvents();

// Installs the window's event pump; nullptr removes it.
void SetDoEventsHook(DoEventsHook hook);
