// sndPlaySoundA over PlaySoundW: synchronous and silent when the sound cannot be played (no
// default sound in its place). The wave is read here and handed over in memory rather than by
// name: Wine's sound functions open a named file through the ANSI code page, so a sound under
// a path outside it would be silence.
#include <string>

#include "platform/sound.h"
#include "platform/win32/wide_text.h"

// After the platform headers: SND_* are Win32's from here on.
#include <windows.h>
// Needs <windows.h> before it.
#include <mmsystem.h>

namespace platform {

namespace {

// Far more than a menu sound of a few seconds; a larger file is not read at all.
constexpr LONGLONG kMaxWaveBytes = 16 * 1024 * 1024;

// The whole regular file; empty when it is missing, no regular file, too large or unreadable.
std::string ReadWave(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
        size.QuadPart <= kMaxWaveBytes) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        ::DWORD got = 0;
        if (!ReadFile(file, bytes.data(), static_cast<::DWORD>(bytes.size()), &got, nullptr) ||
            got != bytes.size()) {
            bytes.clear();
        }
    }
    CloseHandle(file);
    return bytes;
}

}  // namespace

int sndPlaySoundA(const char* file, DWORD /*flags*/) {
    if (file == nullptr || *file == '\0') {
        return 0;
    }
    // A missing file is silence at once, without asking the sound system.
    const std::string wave = ReadWave(win32::Widen(file));
    if (wave.empty()) {
        return 0;
    }
    // The program only ever plays to the end and without a fallback sound, whatever it asks.
    return PlaySoundW(reinterpret_cast<const wchar_t*>(wave.data()), nullptr,
                      SND_SYNC | SND_NODEFAULT | SND_MEMORY)
               ? 1
               : 0;
}

}  // namespace platform
