#include "app/keyboard_handlers.h"

#include <algorithm>
#include <vector>

#include "app/config_handlers.h"
#include "app/install_update.h"
#include "app/launch_handlers.h"
#include "app/program_detection.h"
#include "platform/form.h"
#include "window/keyboard.h"
#include "window/main_form.h"
#include "window/window_state.h"

namespace {

constexpr int kPositionButton = 3;

// The focus on a control of the panel, with the mark when it is a picture box.
void FocusWithMark(platform::Control& control) {
    control.SetFocus();
    MarkFocus(dynamic_cast<const platform::PictureBox*>(&control));
}

// What a click on the control does; the position button, which the mouse presses at a place,
// goes to the next place. The panel itself and the language list do nothing here.
void Press(platform::Control& control) {
    for (int index : Main->Btn.Indexes()) {
        if (&control == &Main->Btn(index)) {
            ButtonClick(index);
            return;
        }
    }
    for (int index : Main->BtnCfg.Indexes()) {
        if (&control == &Main->BtnCfg(index)) {
            if (index == kPositionButton) {
                StepPosition();
            } else {
                ConfigClick(index);
            }
            return;
        }
    }
    for (int index : Main->Banner.Indexes()) {
        if (&control == &Main->Banner(index)) {
            BannerClick(index);
            return;
        }
    }
    if (Main->BtnUpd != nullptr && &control == Main->BtnUpd) {
        InstallUpdate();
    }
}

// Opens the closed emblem as a left press does, the focus then on the panel's first control.
void OpenFromKeyboard() {
    ShapePress(0, platform::LeftButton, 0, 0, 0);
    if (Main == nullptr || CurrentShape != 1) {
        return;
    }
    const std::vector<platform::Control*> order = PanelFocusOrder();
    if (!order.empty()) {
        FocusWithMark(*order.front());
    }
}

}  // namespace

void KeyDownOn(platform::Control& control, int key, int shift) {
    if (Main == nullptr || Main->Window == nullptr) {
        return;
    }
    const bool press = key == platform::KeyReturn || key == platform::KeySpace;
    if (CurrentShape == 0) {
        if (press) {
            OpenFromKeyboard();
        }
        return;
    }
    if (key == platform::KeyEscape) {
        // The emblem's press closes the panel; the emblem takes the focus.
        ShapePress(1, platform::LeftButton, 0, 0, 0);
        return;
    }
    const std::vector<platform::Control*> order = PanelFocusOrder();
    const auto found = std::find(order.begin(), order.end(), &control);
    const int at = found == order.end() ? -1 : static_cast<int>(found - order.begin());
    const int next = MoveAlong(static_cast<int>(order.size()), at, key, shift);
    if (next >= 0) {
        FocusWithMark(*order[static_cast<std::size_t>(next)]);
        return;
    }
    if (press) {
        Press(control);
    }
}

void WireKeyboardHandlers(MainForm& form) {
    const auto wire = [](auto& control) {
        platform::Control& target = control;
        control.OnKeyDown([&target](int key, int shift) { KeyDownOn(target, key, shift); });
    };
    for (const auto* array : {&form.picShape, &form.Btn, &form.BtnCfg, &form.Banner}) {
        for (int index : array->Indexes()) {
            wire((*array)(index));
        }
    }
    if (form.BtnUpd != nullptr) {
        wire(*form.BtnUpd);
    }
    if (form.Lng != nullptr) {
        wire(*form.Lng);
    }
}
