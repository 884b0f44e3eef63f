// A console look at the program's core on this machine: its folders and settings, as the
// menu will see them at start-up. Stands in for the window until the window is built.
#include <iostream>

#include "app/program_values.h"
#include "app/settings.h"
#include "misc/path_utils.h"
#include "misc/text_utils.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/win_types.h"

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    ProgramFolder = platform::ExecutableFolder();
    SettingsFolder = GetSpecialFolder(platform::CSIDL_APPDATA, true) + "\\VelorinMenu";
    SettingsFile = SettingsFolder + "\\VelorinMenu.cfg";
    TempFolder = GetSpecialFolder(-1, true) + "\\VelorinMenu";
    SetDefaultSettings();
    ReadSettings();
    std::cout << "VelorinMenu " << FormatVersion(ProgramVersion) << "\n"
              << "  program folder:  " << platform::ToNativePath(ProgramFolder) << "\n"
              << "  settings file:   " << platform::ToNativePath(SettingsFile) << "\n"
              << "  temporary files: " << platform::ToNativePath(TempFolder) << "\n"
              << "  language:        " << Settings.Language << "\n"
              << "  sounds:          " << YesNo(Settings.PlaySnds) << "\n";
    return 0;
}
