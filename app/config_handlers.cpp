#include "app/config_handlers.h"

#include "app/apply_settings.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "lang/load_language.h"
#include "misc/docking_place.h"
#include "misc/text_utils.h"
#include "platform/form.h"
#include "window/keyboard.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/sounds.h"
#include "window/window_state.h"

namespace {

constexpr int kPositionButton = 3;

// The position button's columns from the left stand for the places left, centre and right;
// a grid line or a point off the grid counts as the right.
int HorizontalPlace(int x) {
    if (x >= 0 && x <= 9) {
        return 2;
    }
    if (x >= 11 && x <= 20) {
        return 1;
    }
    return 0;
}

// Its rows from the top stand for top, middle and bottom; a grid line or a point off the
// grid counts as the top.
int VerticalPlace(int y) {
    if (y >= 11 && y <= 20) {
        return 1;
    }
    if (y >= 22 && y <= 31) {
        return 2;
    }
    return 0;
}

void FocusOn(const platform::ControlArray<platform::PictureBox>& array, int index) {
    if (array.Has(index)) {
        array(index).SetFocus();
    }
}

}  // namespace

// The pointer taking the focus ends the keyboard's mark: the pointer shows where it is itself,
// and a mark following it would only repeat it.
void ButtonMouseMove(int index) {
    if (Main != nullptr) {
        ClearFocusMark();
        FocusOn(Main->Btn, index);
    }
}

void ConfigMouseMove(int index) {
    if (Main != nullptr) {
        ClearFocusMark();
        FocusOn(Main->BtnCfg, index);
    }
}

void ConfigClick(int index) {
    // Played before the switch, so turning sounds off is heard and turning them on is not.
    PlayMenuSound(1);
    switch (index) {
        case 0:
            Settings.WinOnTop = !Settings.WinOnTop;
            break;
        case 1:
            Settings.PlaySnds = !Settings.PlaySnds;
            break;
        case 2:
            Settings.AutoRun = !Settings.AutoRun;
            break;
        default:
            break;
    }
    ApplySettings(0);
}

void ConfigMouseDown(int index, int /*button*/, int /*shift*/, int x, int y) {
    if (index != kPositionButton || Main == nullptr || !Main->BtnCfg.Has(kPositionButton)) {
        return;
    }
    Settings.Position = DockingPlace(VerticalPlace(y), HorizontalPlace(x)).ToPosition();
    DockWindow();
    ApplySettings(-1);
    // The window may have moved under the pointer: put it back over the spot pressed.
    const platform::Point spot = Main->BtnCfg(kPositionButton).ClientToScreen({x, y});
    platform::SetCursorPos(spot.x, spot.y);
}

void StepPosition() {
    if (Main == nullptr || !Main->BtnCfg.Has(kPositionButton)) {
        return;
    }
    // The nine places in reading order; horizontal place 2 is the left.
    const DockingPlace now = DockingPlace::FromPosition(Settings.Position);
    const int cell = (now.Vertical() * 3 + (2 - now.Horizontal()) + 1) % 9;
    Settings.Position = DockingPlace(cell / 3, 2 - cell % 3).ToPosition();
    // The pointer stays where the user has it, and the focus on the button.
    SkipPointerMove = true;
    DockWindow();
    ApplySettings(-1);
    ConfigClick(kPositionButton);
}

void LanguageClick() {
    if (SelectingLanguage || Main == nullptr || Main->Lng == nullptr) {
        return;
    }
    PlayMenuSound(1);
    Settings.Language = TrimSpaces(Main->Lng->Item(Main->Lng->SelectedIndex()));
    LoadLanguage();
    ApplySettings(0);
}

void WireSettingsHandlers(MainForm& form) {
    for (int index : form.Btn.Indexes()) {
        form.Btn(index).OnMouseMove([index](int, int, int, int) { ButtonMouseMove(index); });
    }
    for (int index : form.BtnCfg.Indexes()) {
        platform::PictureBox& button = form.BtnCfg(index);
        button.OnMouseMove([index](int, int, int, int) { ConfigMouseMove(index); });
        button.OnClick([index]() { ConfigClick(index); });
        button.OnMouseDown([index](int button, int shift, int x, int y) {
            ConfigMouseDown(index, button, shift, x, y);
        });
    }
    if (form.Lng != nullptr) {
        form.Lng->OnClick(LanguageClick);
    }
}
