// Program-wide values: set once by start-up (unless noted), read by every module.
#pragma once
#include <string>

// Folders, in the program's path form, without a trailing backslash.
extern std::string ProgramFolder;
extern std::string SettingsFolder;
extern std::string SettingsFile;
extern std::string TempFolder;
extern std::string LanguagesFolder;
extern std::string SoundsFolder;

// A file in TempFolder; empty when the program has no temporary folder of the user's own,
// so that nothing is written (never a file at the root).
std::string TempFilePath(const std::string& name);

// The maker's build folder, and the development layout that a program run from it stands for.
inline constexpr char BuildFolder[] = "F:\\BASIC32";
inline constexpr char DevelopmentFolder[] = "F:\\Crovane\\VelorinMenu";

// One-character texts.
extern const std::string NulChar;
extern const std::string LfChar;
extern const std::string QuoteChar;

// The screen's twips per pixel (15 at 96 dots per inch).
extern float TwipsPerPixelX;
extern float TwipsPerPixelY;

// Result of the update check at start.
extern bool UpdateAvailable;
// True only while start-up selects the current language in the language list.
extern bool SelectingLanguage;

// Back to the values before start-up.
void ResetProgramValues();
