// Playing a wave file, with the contract of the system's sndPlaySoundA: the program only
// ever plays synchronously and without a fallback sound.
#pragma once
#include "platform/win_types.h"

namespace platform {

// Play to the end before returning.
inline constexpr DWORD SND_SYNC = 0x0000;
// Stay silent when the file cannot be played (this layer has no default sound to fall back
// to, so silence is what every failure gives).
inline constexpr DWORD SND_NODEFAULT = 0x0002;

// Plays the wave file at the path (program path form) and returns when it has been heard to
// its end: nonzero then, 0 when nothing was played. A missing or undecodable file, no sound
// server, or sound libraries missing from the system, returns 0 at once. The wait is bounded
// by the sound's length plus a short margin, so a sound server that stops answering cannot
// hold the caller.
int sndPlaySoundA(const char* file, DWORD flags);

}  // namespace platform
