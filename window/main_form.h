// The controls of the window Main, by the names and indexes of its design. The form's
// design (app/) creates them and points Main at them; the window's modules work on them.
#pragma once
#include "platform/form.h"

struct MainForm {
    platform::Form* Window = nullptr;
    // 0 the closed emblem, 1 the open panel (container of every control below).
    platform::ControlArray<platform::PictureBox> picShape;
    // Hidden picture holders: the five skins and the face strips.
    platform::ControlArray<platform::PictureBox> skin;
    platform::ControlArray<platform::PictureBox> icons;
    // 0 quit, 1 to 17 programs, 99 contact panel, 101 to 109 vendor links.
    platform::ControlArray<platform::PictureBox> Btn;
    platform::ControlArray<platform::PictureBox> BtnCfg;
    platform::ControlArray<platform::PictureBox> Banner;
    platform::PictureBox* BtnUpd = nullptr;
    platform::ListBox* Lng = nullptr;
    platform::ListBox* XFerLS = nullptr;
    platform::Label* LblUpd = nullptr;
    platform::Timer* Tim = nullptr;
};

// The window while it exists, else null.
extern MainForm* Main;
