// The hives of an account in which every catalogue program is installed, with [extra]
// unrelated keys in HKLM (20000 make about 3 MB, the size of a well-filled Windows
// prefix). The executables are made under `root`/programs.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/catalogue.h"
#include "platform/paths.h"
#include "tests/support/hive_text.h"

inline void WriteBenchFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Returns the HKLM hive's path.
inline std::filesystem::path WriteCatalogueHives(const std::filesystem::path& root,
                                                 const std::filesystem::path& hives, int extra) {
    HiveText lm("HKEY_LOCAL_MACHINE");
    HiveText cu("HKEY_CURRENT_USER");
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        const CatalogueRow& row = ProgramCatalogue[n - 1];
        const std::filesystem::path dir = root / "programs" / std::to_string(n);
        const std::string exe = row.first.executable ? row.first.executable : "prog.exe";
        WriteBenchFile(dir / exe, "MZ");
        const std::string folder = platform::ToModulePath(dir.string());
        const std::string value = row.first.executable ? folder : folder + "\\" + exe;
        (std::string(row.first.root) == "HKCU" ? cu : lm)
            .Key(row.first.key)
            .Text(row.first.valueName, value);
    }
    for (int i = 0; i < extra; ++i) {
        lm.Key("Software\\Vendor " + std::to_string(i % 100) + "\\Product " + std::to_string(i))
            .Text("InstallLocation", "C:\\Program Files\\Product " + std::to_string(i))
            .Line("\"Flags\"=dword:00000001");
    }
    WriteBenchFile(hives / "HKEY_LOCAL_MACHINE.reg", lm.Str());
    WriteBenchFile(hives / "HKEY_CURRENT_USER.reg", cu.Str());
    return hives / "HKEY_LOCAL_MACHINE.reg";
}
