// The menu's short sounds: 1 a click, 2 the window becoming active, 3 opening or closing.
#pragma once
#include <cstdint>

// Plays "VelorinMenu<n>.wav" from SoundsFolder to its end when sounds are switched on.
// Silent, and at once, when they are off or the file cannot be played.
void PlayMenuSound(std::int16_t n);
