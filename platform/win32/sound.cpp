// sndPlaySoundA over PlaySoundW: synchronous, from a file, and silent when the file cannot be
// played (no default sound in its place).
#include <string>

#include "platform/sound.h"
#include "platform/win32/wide_text.h"

// After the platform headers: SND_* are Win32's from here on.
#include <windows.h>
// Needs <windows.h> before it.
#include <mmsystem.h>

namespace platform {

int sndPlaySoundA(const char* file, DWORD /*flags*/) {
    if (file == nullptr || *file == '\0') {
        return 0;
    }
    const std::wstring path = win32::Widen(file);
    // Only a file: a missing one is silence at once, without asking the sound system.
    const ::DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    // The program only ever plays to the end and without a fallback sound, whatever it asks.
    return PlaySoundW(path.c_str(), nullptr, SND_SYNC | SND_NODEFAULT | SND_FILENAME) ? 1 : 0;
}

}  // namespace platform
