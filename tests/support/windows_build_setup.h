// The setup that a Windows build of this source made, for the tests that install the real
// Windows program under Wine: in the folder that VM_WINDOWS_BUILD names (the environment,
// else the build's setting of that name).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings.h"
#include "internet/update_list.h"
#include "misc/text_utils.h"

inline std::filesystem::path WindowsBuildSetup() {
    const char* build = std::getenv("VM_WINDOWS_BUILD");
    return std::filesystem::path(build != nullptr && *build != '\0' ? build : VM_WINDOWS_BUILD) /
           SetupNameFor(WindowsProductNumber, FormatVersion(ProgramVersion));
}

// Why a test that installs the setup skips; empty when the setup is there.
inline std::string MissingWindowsSetup(const std::filesystem::path& setup) {
    return std::filesystem::exists(setup)
               ? std::string()
               : setup.string() +
                     " is missing: the Windows build makes it (scripts/test-windows.sh)";
}
