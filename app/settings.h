// The user's settings and the settings file "VelorinMenu.cfg".
#pragma once
#include <cstdint>
#include <string>

struct SettingsRecord {
    bool AutoUpd = false;
    bool AutoRun = false;
    std::string Language = "English";
    bool PlaySnds = true;
    bool WinOnTop = false;
    std::int16_t SkinMode = 0;
    // The docking place as stored: 16 times the vertical place plus the horizontal place
    // (misc/docking_place.h reads and makes it).
    std::int16_t Position = 0;
};

extern SettingsRecord Settings;

// This program's version, 1.02.00.
inline constexpr std::int32_t ProgramVersion = 10200;

// Gives Settings its defaults.
void SetDefaultSettings();

// Reads SettingsFile over what Settings holds; a missing file changes nothing.
void ReadSettings();

// Writes Settings to SettingsFile in the thirteen-line format. The previous file stays whole
// until the new one is complete. Failures are passed over.
void WriteSettings();
