// Button faces: 32 by 32 cells copied out of the picture strips.
#pragma once
#include "platform/form.h"

// Copies the cell whose top-left corner is (cellX, 0) of the strip to (0, 0) of the button
// and makes it the button's persistent picture.
void CopyFace(platform::PictureBox& strip, int cellX, platform::PictureBox& button);

// The quit button's face: cell 0 of icons(4).
void PaintQuitFace();
// The face of the vendor link button Btn(100 + n), n from 1 to 9: cell 32 of icons(4).
void PaintLinkFace(int n);
