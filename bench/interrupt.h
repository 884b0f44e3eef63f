// Ctrl-C or a termination request sets `interrupted`: a benchmark that starts servers and
// programs stops early and still ends every one of them.
#pragma once
#include <csignal>

inline volatile std::sig_atomic_t interrupted = 0;

inline void Interrupt(int) {
    interrupted = 1;
}

inline void StopOnInterrupt() {
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
}
