// A private PulseAudio daemon that this process's sounds go to, and a recorder of its sink:
// PULSE_SERVER names the daemon from Start on, and says again what it said before once Stop
// has ended both.
#pragma once
#include <string>

#include "tests/sound/pulse_fixture.h"

class PulseSession {
  public:
    ~PulseSession() { Stop(); }

    // Starts the daemon with its runtime folder in runtimeDir (which must be 0700) and points
    // PULSE_SERVER at it; false when it does not start.
    bool Start(const std::string& runtimeDir);
    // Ends the recorder and the daemon, also when a test has ended the daemon itself, and puts
    // PULSE_SERVER back.
    void Stop();

    PulseDaemon& Daemon() { return daemon_; }
    MonitorRecorder& Recorder() { return recorder_; }

  private:
    PulseDaemon daemon_;
    MonitorRecorder recorder_;
    bool saved_ = false;
    bool hadServer_ = false;
    std::string savedServer_;
};
