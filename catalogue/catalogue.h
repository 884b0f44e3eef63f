// The seventeen known programs, and their detection from the registry at start-up.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr std::int16_t ProgramCount = 17;

// One registry lookup of a catalogue row. A null executable makes it a full-path lookup
// (the value read is the path); otherwise the value is a folder and the executable's name
// is appended to it.
struct ProgramLookup {
    const char* root;
    const char* key;
    const char* valueName;  // "" for the key's default value
    const char* executable;
};

struct CatalogueRow {
    const char* name;  // display name, stored exactly as written
    ProgramLookup first;
    ProgramLookup fallback;   // taken only when the first value is empty; key null: none
    const char* alternative;  // executable used when `first.executable` is missing, or null
};

// Entry n (1 to 17) is ProgramCatalogue[n - 1].
extern const std::array<CatalogueRow, ProgramCount> ProgramCatalogue;

struct ProgramRecord {
    std::string Name;
    std::string Path;  // empty: not installed
};

// Addressed by entry number 1 to 17; element 0 is not used.
extern std::array<ProgramRecord, ProgramCount + 1> ProgramEntry;

// Fills ProgramEntry(n) from the registry and gives Btn(n) its face and pointer.
void DetectProgram(std::int16_t n);

// Empties every entry and detaches the window's buttons.
void ResetCatalogueState();
