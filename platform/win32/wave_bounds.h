// The bounds every menu sound keeps, whatever its file's header claims (the Linux player keeps
// the same): at most five seconds are played, and a rate below the lowest a wave is ever
// recorded at is refused as broken.
#pragma once
#include <string>

namespace platform::win32 {

inline constexpr unsigned kMaxSoundSeconds = 5;
inline constexpr unsigned kMinSampleRate = 1000;

// Cuts a RIFF wave held in memory to its first five seconds, in place, its sizes rewritten to
// match. False for what is no wave with a format and a data chunk, or has a refused rate.
bool BoundWave(std::string& wave);

}  // namespace platform::win32
