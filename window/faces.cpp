/*
 * Copies 32-by-32 cells of the strip icons(4) onto button faces. It does nothing while the window,
 * the strip or the target button is absent.
 */
#include "window/faces.h"

#include "window/main_form.h"

namespace {
constexpr int kFaceSize = 32;
}

void CopyFace(platform::PictureBox& strip, int cellX, platform::PictureBox& button) {
    button.CopyBlock(strip, cellX, 0, kFaceSize, kFaceSize, 0, 0);
    button.MakeDrawingThePicture();
}

void PaintQuitFace() {
    if (Main != nullptr && Main->icons.Has(4) && Main->Btn.Has(0)) {
        CopyFace(Main->icons(4), 0, Main->Btn(0));
    }
}

void PaintLinkFace(int n) {
    // Cell x 32 is the strip's second cell, next to the quit face.
    if (Main != nullptr && Main->icons.Has(4) && Main->Btn.Has(100 + n)) {
        CopyFace(Main->icons(4), 32, Main->Btn(100 + n));
    }
}
