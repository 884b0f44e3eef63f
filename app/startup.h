// The Load event of the window Main: the whole start-up.
#pragma once
#include <string>

// Runs the start-up on the window Main (which must exist). False when the program must end at
// once (another instance runs): nothing has been touched then. The same as MainLoadWindow and
// then DetectPrograms.
bool MainLoad();

// The start-up the closed window needs before it is shown: everything but detection.
bool MainLoadWindow();

// The start-up's requests, once the window has appeared: the install ping (with "/I"), the run
// ping and the update list, in that order. The window handles its events meanwhile; a newer
// version listed is then shown as the start-up shows it.
void StartupRequests();

// The program's folder for the executable's folder: the maker's build folder "F:\BASIC32" (in
// any letter case) stands for the development layout "F:\Crovane\VelorinMenu".
std::string ProgramFolderFor(const std::string& executableFolder);

// True when the command line's argument text, its double quotes removed, is the install
// switch "/I" in any letter case.
bool IsInstallSwitch(const std::string& argumentText);
