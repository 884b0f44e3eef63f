#include "catalogue/catalogue.h"

#include <algorithm>
#include <vector>

#include "catalogue/program_buttons.h"
#include "misc/file_utils.h"
#include "misc/path_utils.h"
#include "platform/registry.h"
#include "registry/registry.h"

namespace {

constexpr ProgramLookup kNone = {nullptr, nullptr, nullptr, nullptr};

constexpr ProgramLookup AppPath(const char* key) {
    return {"HKLM", key, "", nullptr};
}

ProgramButtons* AttachedButtons = nullptr;

// Picture strips of the faces: faded for a program that is not installed, coloured for one
// that is.
constexpr std::int16_t kStripNotInstalled = 0;
constexpr std::int16_t kStripInstalled = 1;

// The row's program as one layer of the registry names it, from the layer's value of the first
// lookup and of the fallback: empty when that layer names none that is there.
std::string PathInLayer(const CatalogueRow& row, const std::string& firstValue,
                        const std::string& fallbackValue) {
    // 1-2. The fallback only when the first value is empty. A non-empty value settles the
    // candidate even when its executable turns out to be missing.
    const ProgramLookup* lookup = &row.first;
    std::string value = firstValue;
    if (value.empty() && row.fallback.key != nullptr) {
        lookup = &row.fallback;
        value = fallbackValue;
    }
    std::string path;
    if (lookup->executable == nullptr) {
        path = value;
    } else if (!value.empty()) {
        const std::string folder = AddBackslash(value);
        path = folder + lookup->executable;
        // 3. A second executable to choose when the first is not there.
        if (row.alternative != nullptr && !FileExists(path)) {
            path = folder + row.alternative;
        }
    }

    // 4. The executable must be there. A relative path would name whatever lies under that
    // name in the menu's current folder, not an installed program.
    if (!path.empty() && (!IsFullPath(path) || !FileExists(path))) {
        path.clear();
    }
    return path;
}

std::vector<std::string> ReadLayers(const ProgramLookup& lookup) {
    return ReadTextLayers(lookup.root, lookup.key, lookup.valueName);
}

}  // namespace

// Every key is written out in full, exactly as the installers leave it.
const std::array<CatalogueRow, ProgramCount> ProgramCatalogue = {{
    {"Velorin Viewer && Converter",
     AppPath("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velorin.exe"), kNone,
     nullptr},
    {"Velorin Floss Converter",
     AppPath("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VelorinFloss.exe"), kNone,
     nullptr},
    {"Velorin Calculator",
     AppPath("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VelorinCalc.exe"), kNone,
     nullptr},
    {"Velorin Pic",
     AppPath("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VelorinPic.exe"), kNone,
     nullptr},
    {"PCStitch 7",
     {"HKLM", "Software\\M&R Technologies, Inc.\\Products\\207", "TargetDir", "PCStitch7.exe"},
     {"HKLM", "Software\\M&R Technologies, Inc.\\Products\\5007", "TargetDir", "PCSLite.exe"},
     nullptr},
    {"PCStitch 8",
     {"HKLM", "Software\\M&R Technologies, Inc.\\Products\\208", "TargetDir", "PCStitch Pro.exe"},
     kNone,
     nullptr},
    {"PCStitch 9",
     {"HKLM",
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{DB32A38E-4D83-49F9-9E69-"
      "4D0929C5F175}",
      "InstallLocation", "PCStitch 9.exe"},
     {"HKLM", "Software\\M&R Technologies, Inc.\\Products\\209", "TargetDir", "PCStitch Pro.exe"},
     nullptr},
    {"WinStitch",
     {"HKLM", "Software\\Ursa Software\\WinStitch", "Appdir", "WinStitch.exe"},
     {"HKLM", "Software\\Ursa Software\\WinStitch2009", "Appdir", "WinStitch2009.exe"},
     nullptr},
    {"WinStitch 2009 Symbol Editor",
     {"HKLM", "Software\\Ursa Software\\WinStitch2009", "Appdir", "SymbolEditor.exe"},
     kNone,
     nullptr},
    {"PCStitch Pattern Viewer",
     {"HKLM", "Software\\M&R Technologies, Inc.\\Products\\9006", "TargetDir", "PatternViewer.exe"},
     kNone,
     nullptr},
    {"Easy Cross", AppPath("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\easyc.exe"),
     kNone, nullptr},
    {"Turbo Cross", AppPath("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\turboc.exe"),
     kNone, nullptr},
    {"Cross Stitch Professional",
     {"HKLM",
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Cross Stitch Professional "
      "Platinum_is1",
      "InstallLocation", "Xstitch.exe"},
     kNone,
     nullptr},
    {"Embird",
     {"HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Embird 2010",
      "InstallLocation", "EMBIRD.EXE"},
     {"HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Embird 2008",
      "InstallLocation", "EMBIRD.EXE"},
     nullptr},
    {"SewWhat-Pro",
     {"HKCU", "Software\\S & S Computing\\SewWhat-Pro\\Path", "Startup", "SewWhat-Pro.exe"},
     kNone,
     "SewWhat-ProXP.exe"},
    {"BuzzEdit", AppPath("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BuzzEdit.exe"),
     kNone, nullptr},
    {"WinStitch 2009 Thread Editor",
     {"HKLM", "Software\\Ursa Software\\WinStitch2009", "threads", "Threaditor.exe"},
     kNone,
     nullptr},
}};

std::array<ProgramRecord, ProgramCount + 1> ProgramEntry;

void AttachProgramButtons(ProgramButtons* buttons) {
    AttachedButtons = buttons;
}

void DetectProgram(std::int16_t n) {
    if (n < 1 || n > ProgramCount) {
        return;
    }
    const CatalogueRow& row = ProgramCatalogue[n - 1];

    // Each layer of the registry (on Linux the menu's own over each Wine prefix) is looked at
    // as a registry of its own; the first that names a program that is there wins, so that a
    // value left behind by a removed program hides no installation below it.
    const std::vector<std::string> firsts = ReadLayers(row.first);
    std::vector<std::string> fallbacks;
    if (row.fallback.key != nullptr &&
        std::any_of(firsts.begin(), firsts.end(), [](const auto& v) { return v.empty(); })) {
        fallbacks = ReadLayers(row.fallback);
    }
    std::string path;
    for (std::size_t layer = 0; layer < firsts.size() && path.empty(); ++layer) {
        path = PathInLayer(row, firsts[layer],
                           layer < fallbacks.size() ? fallbacks[layer] : std::string());
    }

    // 5. Face.
    if (AttachedButtons != nullptr) {
        AttachedButtons->CopyFace(path.empty() ? kStripNotInstalled : kStripInstalled, (n - 1) * 32,
                                  n);
    }

    // 6. The entry.
    ProgramEntry[n].Path = path;
    ProgramEntry[n].Name = row.name;

    // 7. Pointer.
    if (AttachedButtons != nullptr) {
        AttachedButtons->SetPointer(n, path.empty() ? PointerNoDrop : PointerCustom);
    }

    // Detection runs once, in entry order: after the last entry nothing reads the programs'
    // keys again, so what the reads kept of the hives can go.
    if (n == ProgramCount) {
        platform::ForgetRegistryReads();
    }
}

void ResetCatalogueState() {
    ProgramEntry = {};
    AttachedButtons = nullptr;
}
