#include "app/apply_settings.h"

#include "app/program_values.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "internet/internet.h"
#include "lang/lang_text.h"
#include "misc/docking_place.h"
#include "misc/path_utils.h"
#include "misc/text_utils.h"
#include "platform/form.h"
#include "platform/process.h"
#include "registry/registry.h"
#include "window/faces.h"
#include "window/main_form.h"

namespace {

// Face strips: settings that are on, settings that are off, the fixed faces.
constexpr int kStripOn = 3;
constexpr int kStripOff = 2;
constexpr int kStripFixed = 4;

// Marker centres on the position button, by horizontal place (right, centre, left) and by
// vertical place (top, middle, bottom).
constexpr int kMarkerX[3] = {26, 16, 5};
constexpr int kMarkerY[3] = {5, 16, 26};
constexpr int kMarkerRadius = 4;

std::string Tip(std::int16_t id, const std::string& text1 = "") {
    return LangText(id, text1, "", "", "", true);
}

// Prints the message once, centred, on a cleared picture, so no earlier text remains.
void PrintCaption(platform::PictureBox& box, std::int16_t id) {
    box.PrintCentred(LangText(id));
}

// Face and tooltip of a configuration button that shows one setting.
void ShowSetting(int index, bool on, int cellX, std::int16_t tipOn, std::int16_t tipOff) {
    platform::PictureBox& button = Main->BtnCfg(index);
    CopyFace(Main->icons(on ? kStripOn : kStripOff), cellX, button);
    button.SetToolTip(Tip(on ? tipOn : tipOff));
}

void PaintPositionButton() {
    platform::PictureBox& button = Main->BtnCfg(3);
    CopyFace(Main->icons(kStripFixed), 64, button);
    const DockingPlace place = DockingPlace::FromPosition(Settings.Position);
    button.FillCircle(kMarkerX[place.Horizontal()], kMarkerY[place.Vertical()], kMarkerRadius);
    button.MakeDrawingThePicture();
    button.SetToolTip(Tip(4103));
}

}  // namespace

void ShowProgramTips() {
    if (Main == nullptr || Main->Window == nullptr) {
        return;
    }
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        const ProgramRecord& entry = ProgramEntry[static_cast<std::size_t>(n)];
        Main->Btn(n).SetToolTip(Tip(entry.Path.empty() ? 5 : 4, QuoteText(entry.Name, true)));
    }
}

void ApplyAutoRun(const std::string& executableFolder, const std::string& executableName) {
    if (Settings.AutoRun) {
        if (UpperCase(executableFolder) != BuildFolder) {
            // Quoted: unquoted, a space in the path makes Windows try its first word as the
            // program ("C:\Users\Anna.exe" for a profile "C:\Users\Anna Lee").
            WriteValue(AutoRunRoot, AutoRunKey, AutoRunName, "S",
                       QuoteChar + AddBackslash(executableFolder) + executableName + QuoteChar);
        }
    } else {
        RemoveValue(AutoRunRoot, AutoRunKey, AutoRunName);
    }
}

void ApplySettings(std::int16_t mode) {
    if (Main == nullptr || Main->Window == nullptr) {
        return;
    }
    if (mode == 0) {
        Main->Btn(0).SetToolTip(Tip(3));
        Main->picShape(0).SetToolTip(Tip(1));
        Main->picShape(1).SetToolTip(Tip(2));

        PrintCaption(Main->Btn(99), 10);
        Main->Btn(99).SetToolTip(Tip(7, MakerContact));
        PrintCaption(Main->Banner(2), 6);
        Main->Banner(2).SetToolTip(Tip(7, MakerContact));

        Main->Lng->SetToolTip(Tip(4096));

        ShowProgramTips();

        Main->BtnUpd->SetToolTip(Tip(UpdateAvailable ? 8193 : 8192));

        // The executable's own folder and name, so that the entry starts this very program;
        // Linux executables carry no ".exe".
        ApplyAutoRun(platform::ExecutableFolder(), platform::ExecutableName());
        ShowSetting(2, Settings.AutoRun, 64, 4101, 4102);

        Main->Window->SetTopMost(Settings.WinOnTop);
        ShowSetting(0, Settings.WinOnTop, 0, 4097, 4098);

        ShowSetting(1, Settings.PlaySnds, 32, 4099, 4100);
    }
    PaintPositionButton();
}
