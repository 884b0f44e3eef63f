#include "app/startup.h"

#include "app/apply_settings.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "digest/file_digest.h"
#include "internet/internet.h"
#include "lang/load_language.h"
#include "misc/file_utils.h"
#include "misc/path_utils.h"
#include "misc/text_utils.h"
#include "platform/form.h"
#include "platform/process.h"
#include "platform/win_types.h"
#include "window/faces.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/window_state.h"

bool MainLoad() {
    if (platform::AnotherInstanceRunning()) {
        return false;
    }
    TwipsPerPixelX = static_cast<float>(platform::TwipsPerPixelX());
    TwipsPerPixelY = static_cast<float>(platform::TwipsPerPixelY());

    ProgramFolder = platform::ExecutableFolder();
    if (FileExists(ProgramFolder + "\\VelorinMenu.$$$")) {
        SettingsFolder = ProgramFolder;
    } else {
        SettingsFolder = GetSpecialFolder(platform::CSIDL_APPDATA, true) + "\\VelorinMenu";
    }
    SettingsFile = SettingsFolder + "\\VelorinMenu.cfg";
    TempFolder = GetSpecialFolder(-1, true) + "\\VelorinMenu";
    LanguagesFolder = ProgramFolder + "\\Languages";
    SoundsFolder = ProgramFolder + "\\Sounds";
    for (const std::string* folder :
         {&ProgramFolder, &SettingsFolder, &TempFolder, &LanguagesFolder, &SoundsFolder}) {
        MakeFolder(*folder);
    }

    // Progress of later downloads and digests goes to the update label.
    DownloadProgressLabel = Main->LblUpd;
    DownloadProgressMessage = 8;
    DigestProgressLabel = Main->LblUpd;
    DigestProgressMessage = 9;

    SetDefaultSettings();
    ReadSettings();

    LoadLanguage();
    ListLanguages(*Main->Lng, " ");
    // Selecting the current language is not a user's choice of one.
    SelectingLanguage = true;
    int selected = Main->Lng->Count() > 0 ? 0 : -1;
    for (int i = 0; i < Main->Lng->Count(); ++i) {
        if (Main->Lng->Item(i) == " " + Settings.Language) {
            selected = i;
            break;
        }
    }
    Main->Lng->Select(selected);
    SelectingLanguage = false;

    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        DetectProgram(n);
    }

    for (int n = 1; n <= 9; ++n) {
        PaintLinkFace(n);
    }
    PaintQuitFace();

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
