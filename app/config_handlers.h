// What the pointer and the mouse do on the configuration buttons and the language list, and
// the focus that follows the pointer over the panel's buttons.
#pragma once
#include <cstdint>

struct MainForm;

// MouseMove of Btn(index) or BtnCfg(index): the control takes the input focus, and the
// keyboard's focus mark goes.
void ButtonMouseMove(int index);
void ConfigMouseMove(int index);

// Click of BtnCfg(index): sound 1, then the setting of buttons 0 to 2 switched, then a full
// ApplySettings.
void ConfigClick(int index);

// MouseDown of BtnCfg(index), any button: on the position button, the docking place chosen by
// the pressed cell; the window moves there and the pointer stays over the same spot of the
// button.
void ConfigMouseDown(int index, int button, int shift, int x, int y);

// The position button pressed from the keyboard: the next of the nine places in reading order
// (from the bottom right back to the top left), the window moved there with the pointer and
// the focus left alone, then the button's Click.
void StepPosition();

// Click of Lng: the selected language is loaded and every text set again; nothing while
// start-up selects the current language.
void LanguageClick();

// Attaches the handlers above to the form's controls.
void WireSettingsHandlers(MainForm& form);
