/*
 * Plays numbered menu sounds from SoundsFolder while the PlaySnds setting is on.
 */
#include "window/sounds.h"

#include <string>

#include "app/program_values.h"
#include "app/settings.h"
#include "platform/sound.h"

void PlayMenuSound(std::int16_t n) {
    if (!Settings.PlaySnds) {
        return;
    }
    const std::string path = SoundsFolder + "\\VelorinMenu" + std::to_string(n) + ".wav";
    // The call blocks until the sound ends.
    platform::sndPlaySoundA(path.c_str(), platform::SND_SYNC | platform::SND_NODEFAULT);
}
