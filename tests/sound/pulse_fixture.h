// A private PulseAudio daemon with one null sink, and a recorder on that sink's monitor: what
// the recorder hears was really played.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class PulseDaemon {
  public:
    ~PulseDaemon() { Stop(); }

    // Starts a daemon whose runtime folder is runtimeDir/pulse (runtimeDir must be 0700);
    // true once it accepts clients.
    bool Start(const std::string& runtimeDir);
    // Ends it, also when frozen, and waits until it is gone.
    void Stop();
    void Freeze();
    void Thaw();

    // What PULSE_SERVER must say to reach it.
    const std::string& Server() const { return server_; }
    static const char* MonitorName() { return "test_null.monitor"; }

  private:
    pid_t pid_ = -1;
    std::string server_;
};

// Where the sound was heard in a recording, in seconds from the recording's start.
struct Heard {
    bool any = false;
    double first = 0;
    double last = 0;
    double Span() const { return any ? last - first : 0; }
};

class MonitorRecorder {
  public:
    static constexpr int kRate = 44100;

    ~MonitorRecorder() { Stop(); }

    // Records the monitor into the file (mono, 16-bit) and returns once data flows.
    bool Start(const std::string& server, const std::string& file);
    // Lets the last played audio arrive, ends the recorder and returns its samples.
    std::vector<std::int16_t> Stop();

    // Samples louder than the threshold count as heard.
    static Heard Find(const std::vector<std::int16_t>& samples, int threshold = 500);

  private:
    pid_t pid_ = -1;
    std::string file_;
};
