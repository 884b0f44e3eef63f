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

// What a screen reader tells of a control: its kind, a message as its name (unpadded, as the
// tooltip says it), and optionally a longer description.
void Tell(platform::Control& control, platform::AccessibleRole role, const std::string& name,
          const std::string& description = "", bool available = true, bool checked = false) {
    platform::Accessible told;
    told.role = role;
    told.name = name;
    told.description = description;
    told.available = available;
    told.checked = checked;
    control.SetAccessible(told);
}

std::string Said(std::int16_t id, const std::string& text1 = "") {
    return LangText(id, text1, "", "", "", false);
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
    Tell(button, platform::AccessibleRole::CheckButton, Said(on ? tipOn : tipOff), "", true, on);
}

void PaintPositionButton() {
    platform::PictureBox& button = Main->BtnCfg(3);
    CopyFace(Main->icons(kStripFixed), 64, button);
    const DockingPlace place = DockingPlace::FromPosition(Settings.Position);
    button.FillCircle(kMarkerX[place.Horizontal()], kMarkerY[place.Vertical()], kMarkerRadius);
    button.MakeDrawingThePicture();
    button.SetToolTip(Tip(4103));
    Tell(button, platform::AccessibleRole::Button, Said(4103));
}

}  // namespace

void ShowProgramTips() {
    if (Main == nullptr || Main->Window == nullptr) {
        return;
    }
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        const ProgramRecord& entry = ProgramEntry[static_cast<std::size_t>(n)];
        const std::int16_t tip = entry.Path.empty() ? 5 : 4;
        Main->Btn(n).SetToolTip(Tip(tip, QuoteText(entry.Name, true)));
        // Named by the program; a program not installed is there but does nothing when pressed.
        Tell(Main->Btn(n), platform::AccessibleRole::Button, ReplaceAll("&&", "&", entry.Name),
             Said(tip, QuoteText(entry.Name, true)), !entry.Path.empty());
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
        using platform::AccessibleRole;
        Main->Btn(0).SetToolTip(Tip(3));
        Tell(Main->Btn(0), AccessibleRole::Button, Said(3));
        Main->picShape(0).SetToolTip(Tip(1));
        Tell(Main->picShape(0), AccessibleRole::Button, Said(1));
        Main->picShape(1).SetToolTip(Tip(2));
        Tell(Main->picShape(1), AccessibleRole::Button, Said(2));

        // The two text panels do nothing when clicked: texts, named by what they show.
        PrintCaption(Main->Btn(99), 10);
        Main->Btn(99).SetToolTip(Tip(7, MakerContact));
        Tell(Main->Btn(99), AccessibleRole::Text, Said(10), Said(7, MakerContact));
        PrintCaption(Main->Banner(2), 6);
        Main->Banner(2).SetToolTip(Tip(7, MakerContact));
        Tell(Main->Banner(2), AccessibleRole::Text, Said(6), Said(7, MakerContact));

        Main->Lng->SetToolTip(Tip(4096));
        Tell(*Main->Lng, AccessibleRole::List, Said(4096));

        ShowProgramTips();

        const std::int16_t update = UpdateAvailable ? 8193 : 8192;
        Main->BtnUpd->SetToolTip(Tip(update));
        Tell(*Main->BtnUpd, AccessibleRole::Button, Said(update), "", UpdateAvailable);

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
