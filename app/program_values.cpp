/*
 * Defines the program-wide folders, one-character texts, screen scale and start-up flags;
 * ResetProgramValues puts each back to its starting value, and TempFilePath builds file paths
 * inside TempFolder.
 */
#include "app/program_values.h"

std::string ProgramFolder;
std::string SettingsFolder;
std::string SettingsFile;
std::string TempFolder;
std::string LanguagesFolder;
std::string SoundsFolder;

const std::string NulChar(1, '\0');
const std::string LfChar(1, '\n');
const std::string QuoteChar(1, '"');

float TwipsPerPixelX = 15.0f;
float TwipsPerPixelY = 15.0f;

bool UpdateAvailable = false;
bool SelectingLanguage = false;

std::string TempFilePath(const std::string& name) {
    // An empty TempFolder gives an empty path, so "x.tmp" gives "" rather than "\x.tmp".
    return TempFolder.empty() ? std::string() : TempFolder + "\\" + name;
}

void ResetProgramValues() {
    ProgramFolder.clear();
    SettingsFolder.clear();
    SettingsFile.clear();
    TempFolder.clear();
    LanguagesFolder.clear();
    SoundsFolder.clear();
    TwipsPerPixelX = 15.0f;
    TwipsPerPixelY = 15.0f;
    UpdateAvailable = false;
    SelectingLanguage = false;
}
