/*
 * Places the window at its docking place, opens and closes the panel, and drives the update
 * button's blinking from the timer. ToggleShape hides one picShape, shows the other, reshapes the
 * window and calls DockWindow. DockWindow moves the window and, unless SkipPointerMove is set,
 * puts the pointer and the focus on the emblem. RedockAfterDisplayChange sets that flag so the
 * pointer stays where it is. TimerTick advances the shared BlinkCounter. TicksToBlinkMoment
 * replays the same NextBlinkCount steps to tell how far off the next colour change is.
 */
#include "window/placement.h"

#include <cmath>

#include "app/program_values.h"
#include "app/settings.h"
#include "window/keyboard.h"
#include "window/main_form.h"
#include "window/shape.h"
#include "window/sounds.h"
#include "window/window_state.h"

namespace {

// Margin between the window and the edge it is docked to, in twips.
constexpr double kMargin = 150;

double RoundHalfEven(double value) {
    // In the default rounding mode nearbyint sends a half to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    return std::nearbyint(value);
}

std::int16_t NextBlinkCount(std::int16_t count) {
    count = static_cast<std::int16_t>(count + 10);
    // The count wraps to 0 on reaching 1000, so from 0 it runs 0, 10, ..., 990, 0. The multiples
    // of 250 then come every 25 ticks.
    return count >= 1000 ? std::int16_t{0} : count;
}

}  // namespace

TwipPoint DockPlaceInTwips(DockingPlace where, const platform::Rect& area, int widthPixels,
                           int heightPixels, double twipsPerPixelX, double twipsPerPixelY) {
    // The edges are rounded to whole twips before any arithmetic, so a fractional scale always
    // gives the same edge.
    const double left = RoundHalfEven(area.left * twipsPerPixelX);
    const double right = RoundHalfEven(area.right * twipsPerPixelX);
    const double top = RoundHalfEven(area.top * twipsPerPixelY);
    const double bottom = RoundHalfEven(area.bottom * twipsPerPixelY);
    const double w = widthPixels * twipsPerPixelX;
    const double h = heightPixels * twipsPerPixelY;
    TwipPoint place;
    switch (where.Horizontal()) {
        // Horizontal 0 docks at the right edge. Take a right edge of 1920 px at 15 twips a pixel
        // (28800 twips) and a 100-pixel shape (1500 twips): x = 28800 - 1500 - 150 = 27150 twips,
        // which is 1810 px.
        case 0:
            place.x = right - w - kMargin;
            break;
        case 1:
            // The area's width is counted as right - left + 1 twips before centring.
            place.x = left + ((right - left + 1) - w) / 2;
            break;
        default:
            // From the work area's own edge, like every other place: on a desktop of several
            // screens the primary one need not start at the desktop's origin.
            place.x = left + kMargin;
    }
    switch (where.Vertical()) {
        case 0:
            place.y = top + kMargin;
            break;
        case 1:
            place.y = top + ((bottom - top + 1) - h) / 2;
            break;
        default:
            place.y = bottom - h - kMargin;
    }
    return place;
}

platform::Point DockPlace(DockingPlace where, const platform::Rect& area, int widthPixels,
                          int heightPixels, double twipsPerPixelX, double twipsPerPixelY) {
    const TwipPoint place =
        DockPlaceInTwips(where, area, widthPixels, heightPixels, twipsPerPixelX, twipsPerPixelY);
    // Dividing by the same scale returns to pixels: 27150 / 15 gives 1810.
    return {static_cast<int>(RoundHalfEven(place.x / twipsPerPixelX)),
            static_cast<int>(RoundHalfEven(place.y / twipsPerPixelY))};
}

void ShapeMouseDown(int /*index*/, int button, int /*shift*/, int /*x*/, int /*y*/) {
    if (Main == nullptr) {
        return;
    }
    if (button == platform::LeftButton) {
        ToggleShape();
        return;
    }
    if (CurrentShape != 1) {
        return;
    }
    // Cycles through the skins 0 to 4.
    Settings.SkinMode = static_cast<std::int16_t>((Settings.SkinMode + 1) % 5);
    // If the skin picture is absent, SkinMode still advances but the open panel keeps its current
    // picture.
    if (Main->skin.Has(Settings.SkinMode)) {
        Main->picShape(1).SetPictureFrom(Main->skin(Settings.SkinMode));
    }
    // Marking the panel as closed and then replaying a left press makes ToggleShape open it again.
    // The window is reshaped to the new skin and docked again.
    CurrentShape = 0;
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
}

void ToggleShape() {
    if (Main == nullptr || Main->Window == nullptr) {
        return;
    }
    // A panel opens without the keyboard's mark until a key is used on it.
    ClearFocusMark();
    // The language list is hidden before the swap and shown again only when the open panel is the
    // shape shown.
    Main->Lng->SetVisible(false);
    Main->picShape(CurrentShape).SetVisible(false);
    // CurrentShape alternates between 0 and 1.
    CurrentShape = static_cast<std::int16_t>(1 - CurrentShape);
    platform::PictureBox& shown = Main->picShape(CurrentShape);
    ShapeWindow(shown, TransparentColour);
    DockWindow();
    shown.SetVisible(true);
    Main->Window->Repaint();
    if (CurrentShape == 1) {
        Main->Lng->SetVisible(true);
    } else {
        // The closed emblem is the window's one control: it keeps the keyboard, so that Return
        // opens it again however the panel was closed.
        shown.SetFocus();
    }
    // The first toggle plays a sound only if ToggleSound already holds a nonzero value. Every
    // later toggle plays sound 3.
    if (ToggleSound != 0) {
        PlayMenuSound(ToggleSound);
    }
    ToggleSound = 3;
}

void DockWindow() {
    if (Main == nullptr || Main->Window == nullptr) {
        return;
    }
    platform::PictureBox& shape = Main->picShape(CurrentShape);
    const platform::Point place =
        DockPlace(DockingPlace::FromPosition(Settings.Position), platform::WorkArea(),
                  shape.Width(), shape.Height(), TwipsPerPixelX, TwipsPerPixelY);
    Main->Window->Move(place.x, place.y);
    if (SkipPointerMove) {
        SkipPointerMove = false;
        return;
    }
    // The pointer lands 40 pixels in from the shape's right edge and 30 down, converted from the
    // window's client area to the screen.
    const platform::Point onEmblem = Main->Window->ClientToScreen({shape.Width() - 40, 30});
    platform::SetCursorPos(onEmblem.x, onEmblem.y);
    shape.SetFocus();
}

void RedockAfterDisplayChange() {
    if (Main == nullptr || Main->Window == nullptr) {
        return;
    }
    ShapeWindow(Main->picShape(CurrentShape), TransparentColour);
    SkipPointerMove = true;
    DockWindow();
}

void TimerTick() {
    BlinkCounter = NextBlinkCount(BlinkCounter);
    // The colour changes only on counts that are multiples of 250, and only while an update is
    // listed. The ticks in between just count.
    if (UpdateAvailable && BlinkCounter % 250 == 0 && Main != nullptr && Main->BtnUpd != nullptr) {
        const platform::Colour red = platform::Rgb(255, 0, 0);
        // Alternates red and black. Any other colour becomes red.
        Main->BtnUpd->SetBackColour(Main->BtnUpd->BackColour() == red ? platform::Rgb(0, 0, 0)
                                                                      : red);
    }
}

int TicksToBlinkMoment() {
    if (!UpdateAvailable) {
        return 0;
    }
    // Any start value reaches 0 within 3400 ticks (from -32768, by tens, past 1000).
    std::int16_t count = BlinkCounter;
    for (int ticks = 1; ticks <= 4000; ++ticks) {
        count = NextBlinkCount(count);
        // Steps with the same function TimerTick uses, so the answer matches the tick on which the
        // timer would change the colour.
        if (count % 250 == 0) {
            return ticks;
        }
    }
    return 1;
}

void SetUpdateAvailable(bool available) {
    if (Main != nullptr && Main->Tim != nullptr) {
        // Rearm runs while UpdateAvailable still has its old value.
        Main->Tim->Rearm();
    }
    UpdateAvailable = available;
}
