/*
 * Holds one event pump, which DoEvents calls only while it is set.
 */
#include "misc/do_events.h"

namespace {
DoEventsHook installedHook = nullptr;
}

void DoEvents() {
    if (installedHook != nullptr) {
        installedHook();
    }
}

void SetDoEventsHook(DoEventsHook hook) {
    installedHook = hook;
}
