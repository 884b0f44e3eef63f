#include "app/startup.h"

#include <cstdio>
#include <utility>

#include "app/apply_settings.h"
#include "app/program_detection.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "digest/file_digest.h"
#include "internet/internet.h"
#include "internet/update_list.h"
#include "lang/load_language.h"
#include "misc/file_utils.h"
#include "misc/path_utils.h"
#include "misc/text_utils.h"
#include "platform/folders.h"
#include "platform/form.h"
#include "platform/process.h"
#include "platform/win_types.h"
#include "window/faces.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/window_state.h"

namespace {

// Selects the entry " " + Language, else the first entry; the list's Click handler ignores
// this selection, which is no choice of the user's.
void SelectCurrentLanguage() {
    SelectingLanguage = true;
    const std::string wanted = " " + Settings.Language;
    int selected = Main->Lng->Count() > 0 ? 0 : -1;
    for (int i = 0; i < Main->Lng->Count(); ++i) {
        if (Main->Lng->Item(i) == wanted) {
            selected = i;
            break;
        }
    }
    if (selected >= 0) {
        Main->Lng->Select(selected);
    }
    SelectingLanguage = false;
}

// The program's own folder "VelorinMenu" in a special folder; empty when the platform could
// not name that folder: then there is none, rather than one at the root of the disk.
std::string OwnFolderIn(const std::string& specialFolder) {
    return specialFolder.empty() ? std::string() : specialFolder + "\\VelorinMenu";
}

// One line on standard error, once, when the settings or the downloads have nowhere to go.
void ReportMissingFolders() {
    const char* what = nullptr;
    if (SettingsFolder.empty() && TempFolder.empty()) {
        what =
            "no settings folder and no private temporary folder: settings are not saved and "
            "updates are not downloaded";
    } else if (SettingsFolder.empty()) {
        what = "no settings folder: settings are not saved";
    } else if (TempFolder.empty()) {
        what = "no private temporary folder: updates are not downloaded";
    }
    if (what != nullptr) {
        std::fprintf(stderr, "VelorinMenu: %s\n", what);
    }
}

}  // namespace

std::string ProgramFolderFor(const std::string& executableFolder) {
    return UpperCase(executableFolder) == BuildFolder ? DevelopmentFolder : executableFolder;
}

bool IsInstallSwitch(const std::string& argumentText) {
    return UpperCase(ReplaceAll(QuoteChar, "", argumentText)) == "/I";
}

bool MainLoad() {
    if (!MainLoadWindow()) {
        return false;
    }
    DetectPrograms();
    return true;
}

bool MainLoadWindow() {
    // A second start ends here, before any folder, file or ping.
    if (platform::AnotherInstanceRunning()) {
        return false;
    }
    // NulChar, LfChar and QuoteChar are constants, set before any code runs.
    TwipsPerPixelX = static_cast<float>(platform::TwipsPerPixelX());
    TwipsPerPixelY = static_cast<float>(platform::TwipsPerPixelY());

    ProgramFolder = ProgramFolderFor(platform::ExecutableFolder());
    // Portable mode: the marker's presence alone counts, and only now.
    if (FileExists(ProgramFolder + "\\VelorinMenu.$$$")) {
        SettingsFolder = ProgramFolder;
    } else {
        SettingsFolder = OwnFolderIn(GetSpecialFolder(platform::CSIDL_APPDATA, true));
    }
    SettingsFile = SettingsFolder.empty() ? "" : SettingsFolder + "\\VelorinMenu.cfg";
    TempFolder = OwnFolderIn(GetSpecialFolder(-1, true));
    LanguagesFolder = ProgramFolder + "\\Languages";
    SoundsFolder = ProgramFolder + "\\Sounds";
    for (const std::string* folder :
         {&ProgramFolder, &SettingsFolder, &TempFolder, &LanguagesFolder, &SoundsFolder}) {
        MakeFolder(*folder);
    }
    // What is downloaded into the temporary folder may be started, and the quit empties it:
    // only a folder of the user's own, itself and not a link, will do.
    if (!TempFolder.empty() && !platform::FolderIsPrivate(TempFolder)) {
        TempFolder.clear();
    }
    ReportMissingFolders();

    SetBaseUrl();
    // The pings and the update list come after the window has appeared (StartupRequests):
    // a slow or silent server must never keep the menu from showing.

    // Progress of later downloads and digests goes to the update label; the start-up's pings
    // show none. (The language loader's sorting list is its own module's.)
    DownloadProgressLabel = Main->LblUpd;
    DownloadProgressMessage = 8;
    DigestProgressLabel = Main->LblUpd;
    DigestProgressMessage = 9;

    SetDefaultSettings();
    ReadSettings();

    LoadLanguage();
    ListLanguages(*Main->Lng, " ");
    SelectCurrentLanguage();

    for (int n = 1; n <= 9; ++n) {
        PaintLinkFace(n);
    }
    PaintQuitFace();

    // No update is known until the list has arrived.
    UpdateAvailable = false;
    ApplySettings(0);

    if (Main->skin.Has(Settings.SkinMode)) {
        Main->picShape(1).SetPictureFrom(Main->skin(Settings.SkinMode));
    }
    // The window starts closed, docked, without a sound (ToggleSound is still 0).
    CurrentShape = 1;
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    Main->Tim->SetEnabled(true);
    return true;
}

void StartupRequests() {
    // The pings' answers are never read; a failed ping changes nothing.
    platform::ProgressLabel* const label = std::exchange(DownloadProgressLabel, nullptr);
    if (IsInstallSwitch(platform::CommandLineArguments())) {
        SendInstallPing();
    }
    SendRunPing();
    DownloadProgressLabel = label;

    // A newer version listed: the update button's tooltip and its blinking, as if the list had
    // been there at start.
    if (CheckForUpdate()) {
        SetUpdateAvailable(true);
        ApplySettings(0);
    }
}
