// Bringing the window into line with the settings, the language, the detected programs and
// the update check.
#pragma once
#include <cstdint>
#include <string>

// Mode 0: every language-dependent text, the faces of the configuration buttons, the
// window's stacking and the autorun entry. Any other mode: the position button alone.
// Does nothing while the window Main does not exist.
void ApplySettings(std::int16_t mode);

// The program buttons' tooltips, from what detection found (part of ApplySettings(0)).
void ShowProgramTips();

// The autorun entry for the executable in the given folder (the program's path form) with
// the given file name, its path in double quotes: written when AutoRun is on, unless the
// folder is the maker's development folder; removed when it is off (whatever it holds, the
// unquoted path of older versions too).
void ApplyAutoRun(const std::string& executableFolder, const std::string& executableName);

// Where the autorun entry lives in the registry store.
inline constexpr char AutoRunRoot[] = "HKCU";
inline constexpr char AutoRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char AutoRunName[] = "VelorinMenu";
