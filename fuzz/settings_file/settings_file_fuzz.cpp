// A settings file of arbitrary bytes: reading it must neither fail nor hang, every setting it
// leaves must be one the window can show, and what is written back must read back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "app/program_values.h"
#include "app/settings.h"

namespace {

// A language name that the file format keeps as it is: no record separators, quotes or
// blanks at its ends.
bool KeptByFormat(const std::string& s) {
    if (s.empty() || s.front() == ' ' || s.back() == ' ' || s.front() == '\'') {
        return false;
    }
    for (const char c : s) {
        if (c < ' ' || c > '~' || c == ',' || c == '"') {
            return false;
        }
    }
    return true;
}

bool Same(const SettingsRecord& a, const SettingsRecord& b) {
    return a.AutoUpd == b.AutoUpd && a.AutoRun == b.AutoRun && a.PlaySnds == b.PlaySnds &&
           a.WinOnTop == b.WinOnTop && a.SkinMode == b.SkinMode && a.Position == b.Position;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/settings-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    SettingsFolder = pattern;
    SettingsFile = SettingsFolder + "/VelorinMenu.cfg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(SettingsFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SetDefaultSettings();
    ReadSettings();
    const SettingsRecord read = Settings;
    if (read.SkinMode < 0 || read.SkinMode > 4 || read.Position / 16 > 2 ||
        read.Position % 16 > 2 || read.Position < 0) {
        __builtin_trap();
    }

    WriteSettings();
    SetDefaultSettings();
    ReadSettings();
    if (!Same(read, Settings) ||
        (KeptByFormat(read.Language) && read.Language != Settings.Language)) {
        __builtin_trap();
    }
    return 0;
}
