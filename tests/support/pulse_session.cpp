/*
 * Saves PULSE_SERVER on the first Start only, so a second Start without Stop keeps the value from
 * before either one. Stop restores or unsets it and clears the flag for the next round.
 */
#include "tests/support/pulse_session.h"

#include <cstdlib>

bool PulseSession::Start(const std::string& runtimeDir) {
    if (!saved_) {
        const char* old = std::getenv("PULSE_SERVER");
        hadServer_ = old != nullptr;
        savedServer_ = old ? old : "";
        saved_ = true;
    }
    if (!daemon_.Start(runtimeDir)) {
        return false;
    }
    setenv("PULSE_SERVER", daemon_.Server().c_str(), 1);
    return true;
}

void PulseSession::Stop() {
    recorder_.Stop();
    daemon_.Stop();
    if (saved_) {
        if (hadServer_) {
            setenv("PULSE_SERVER", savedServer_.c_str(), 1);
        } else {
            unsetenv("PULSE_SERVER");
        }
        saved_ = false;
    }
}
