// The window toolkit as the program sees it: one form with picture boxes, lists, a label and a
// timer, addressed like the controls of a form designer. Sizes and places are in pixels;
// colours are 32-bit RGB values with red in the lowest byte, then green, then blue.
//
// Every toolkit backend implements these classes; the modules and the form's design only
// ever see this header.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/progress_label.h"
#include "platform/text_list.h"

namespace platform {

using Colour = std::uint32_t;

// Red in the lowest byte, then green, then blue.
constexpr Colour Rgb(int red, int green, int blue) {
    return static_cast<Colour>((red & 255) | ((green & 255) << 8) | ((blue & 255) << 16));
}

// The platform's current colours of window backgrounds and of window text.
Colour SystemWindowColour();
Colour SystemWindowTextColour();

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

// Mouse buttons as the events report them, and as a bit set.
inline constexpr int LeftButton = 1;
inline constexpr int RightButton = 2;
inline constexpr int MiddleButton = 4;

// The pointers the form uses. UpHand and DiagonalHand are the program's own pictures.
enum class Pointer { Default, CrossHair, Hourglass, NoDrop, UpHand, DiagonalHand };

// A font by family and size in points (the form's fonts; the backend maps a family that is
// not installed to a metric-compatible one before it is first used).
struct FontSpec {
    std::string family;
    double points = 0;
};

// Mouse events: button (LeftButton, RightButton, MiddleButton), shift state (1 shift,
// 2 control, 4 alt), x and y in the control's pixels.
using MouseHandler = std::function<void(int button, int shift, int x, int y)>;
using ClickHandler = std::function<void()>;

// Keys as the key events report them, by their Windows virtual-key numbers; a backend raises
// these alone (Shift+Tab comes as KeyTab with shift 1).
inline constexpr int KeyTab = 9;
inline constexpr int KeyReturn = 13;
inline constexpr int KeyEscape = 27;
inline constexpr int KeySpace = 32;
inline constexpr int KeyLeft = 37;
inline constexpr int KeyUp = 38;
inline constexpr int KeyRight = 39;
inline constexpr int KeyDown = 40;
// A key pressed while the control has the focus: its number (above) and the shift state.
// The toolkit keeps none of these keys for its own focus chain: Tab reaches the program.
using KeyHandler = std::function<void(int key, int shift)>;

// A frame drawn over a picture box to show it has the keyboard's focus: its outermost pixel
// in the dark colour, the two inside it in the light one. It is no part of the picture
// (ReadPixels and the outline never see it).
struct FocusMark {
    bool shown = false;
    Colour light = 0;
    Colour dark = 0;
    bool operator==(const FocusMark&) const = default;
};

// What a screen reader tells of a control. The kind decides how it is announced and pressed;
// a control left at Default is announced by what the toolkit makes of it.
enum class AccessibleRole { Default, Button, CheckButton, Link, Text, List };
struct Accessible {
    AccessibleRole role = AccessibleRole::Default;
    std::string name;
    std::string description;
    bool checked = false;   // a check button's setting is on
    bool available = true;  // false: a press does nothing now (a program not installed)
    bool operator==(const Accessible&) const = default;
};
// The kinds a screen reader offers to press (texts, lists and the rest it does not).
constexpr bool Pressable(AccessibleRole role) {
    return role == AccessibleRole::Button || role == AccessibleRole::CheckButton ||
           role == AccessibleRole::Link;
}

class Control {
  public:
    virtual ~Control() = default;

    // Place within the container and size, in pixels.
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void SetVisible(bool visible) = 0;
    // The control's own visibility flag, whether or not its container is shown.
    virtual bool Visible() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;

    virtual void SetToolTip(const std::string& text) = 0;
    virtual std::string ToolTip() const = 0;
    virtual void SetPointer(Pointer pointer) = 0;
    virtual Pointer GetPointer() const = 0;

    virtual void SetBackColour(Colour colour) = 0;
    virtual Colour BackColour() const = 0;
    virtual void SetForeColour(Colour colour) = 0;
    virtual Colour ForeColour() const = 0;
    virtual void SetFont(const FontSpec& font) = 0;

    // Gives the control the input focus; false when it cannot take it (hidden, disabled).
    virtual bool SetFocus() = 0;
    // True when the control is its window's focus control.
    virtual bool HasFocus() const = 0;

    // A point of the control in screen pixels (ClientToScreen).
    virtual Point ClientToScreen(Point point) const = 0;

    // What a screen reader tells of the control; pressing it through the screen reader is its
    // Click, or a left press at its centre for a control without one.
    virtual void SetAccessible(const Accessible& accessible) = 0;
    virtual Accessible GetAccessible() const = 0;
};

// A picture box with a persistent 32-bit drawing surface: whatever is drawn stays until it is
// drawn over, and is what the control shows.
class PictureBox : public Control {
  public:
    // Sizes the control to each picture it is given.
    virtual void SetAutoSize(bool autoSize) = 0;
    // Loads one of the program's pictures by its file name ("skin0.bmp"); false when missing.
    virtual bool LoadPicture(const std::string& name) = 0;
    // Takes a copy of another control's picture (what it shows).
    virtual void SetPictureFrom(const PictureBox& source) = 0;
    // Removes the picture: only the back colour shows.
    virtual void ClearPicture() = 0;
    // Makes what has been drawn the control's persistent picture (surviving repaints).
    virtual void MakeDrawingThePicture() = 0;

    // Plain source copy (SRCCOPY) of a block of another surface onto this one.
    virtual void CopyBlock(const PictureBox& source, int sourceX, int sourceY, int width,
                           int height, int x, int y) = 0;
    // The surface as PixelSize() pixels, rows from the top, each pixel with its blue, green,
    // red and a reserved byte, lowest byte first (the 32-bit bitmap layout). Pixels the
    // surface does not hold are zero.
    virtual std::vector<std::uint32_t> ReadPixels() const = 0;
    // The size of what ReadPixels gives: the control's size in the pixels its surface is
    // shown in, Width() by Height() unless the backend draws the design at the screen's scale
    // (the outline is then cut from the very pixels shown).
    virtual Size PixelSize() const { return {Width(), Height()}; }

    virtual Size MeasureText(const std::string& text) const = 0;
    // Draws the text with its top-left corner at (x, y), in the fore colour.
    virtual void DrawText(int x, int y, const std::string& text) = 0;
    // Clears the picture and prints the text once, centred ((width - text width) / 2 across,
    // the same down), in the fore colour, as the persistent picture. The drawing may wait
    // until the picture is first shown or read: the first text drawn sets up the font system,
    // tens of milliseconds that a closed window need not spend.
    virtual void PrintCentred(const std::string& text) = 0;
    // A circle drawn in the fore colour and filled with the fill colour.
    virtual void SetFillColour(Colour colour) = 0;
    virtual void FillCircle(int centreX, int centreY, int radius) = 0;

    virtual void OnMouseDown(MouseHandler handler) = 0;
    virtual void OnMouseMove(MouseHandler handler) = 0;
    // A left press and release on the control.
    virtual void OnClick(ClickHandler handler) = 0;
    // Every key of the list above, pressed while the control has the focus.
    virtual void OnKeyDown(KeyHandler handler) = 0;

    virtual void SetFocusMark(const FocusMark& mark) = 0;
    virtual FocusMark GetFocusMark() const = 0;
};

// The order of a sorted list: negative when a sorts before b, positive when after, 0 when the
// two are the same.
using TextOrder = int (*)(std::string_view a, std::string_view b);

// A list box.
class ListBox : public Control, public TextList {
  public:
    // Entries added from now on go after every entry that does not sort after them in this
    // order, so equal entries keep the order they came in; null adds them at the end.
    virtual void SetOrder(TextOrder order) = 0;
    // Raised when the selection moves to an entry, by the mouse, the arrow keys or Select.
    virtual void OnClick(ClickHandler handler) = 0;
    // Tab, Return and Escape pressed while the list has the focus; the arrow keys move its
    // selection as a list's do, and Space is its own too.
    virtual void OnKeyDown(KeyHandler handler) = 0;
};

// A one-line or wrapped text, centred.
class Label : public Control, public ProgressLabel {
  public:
    virtual std::string Text() const = 0;
};

class Timer {
  public:
    virtual ~Timer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void OnTimer(ClickHandler handler) = 0;
    // Lets the timer sleep through ticks that change nothing. After the Timer events of each
    // wake-up the timer asks how many intervals from now the next tick that may change
    // something comes (1 or more, or 0 for none as things stand); it sleeps until then and
    // raises the Timer event once for every interval slept through, in a row, the last at its
    // due time. With 0 it sleeps until Rearm(). Interval() stays the tick's own. Without it
    // the timer wakes every interval.
    virtual void SetTicksUntilNeeded(std::function<int()> ticksUntilNeeded) = 0;
    // Call before changing what the ticks read: the ticks slept through so far are raised at
    // once (with the state they slept under), and the timer wakes at the next tick's due
    // time, on the rhythm it kept since it was enabled, to ask again. Nothing when disabled.
    virtual void Rearm() = 0;
};

// The borderless top-level window: not shown in the task bar, never moved by the user.
class Form {
  public:
    virtual ~Form() = default;

    // Controls are owned by the form. A null container puts the control on the form itself.
    virtual PictureBox& AddPictureBox(Control* container) = 0;
    virtual ListBox& AddListBox(Control* container) = 0;
    virtual Label& AddLabel(Control* container) = 0;
    virtual Timer& AddTimer() = 0;

    virtual void SetCaption(const std::string& caption) = 0;
    // The window's name for a screen reader, whatever the caption.
    virtual void SetAccessibleName(const std::string& name) = 0;
    virtual void SetIcon(const std::string& pictureName) = 0;
    virtual void SetPointer(Pointer pointer) = 0;

    // Place of the top-left corner in screen pixels, and size.
    virtual void Move(int left, int top) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual Point Place() const = 0;
    // The outer size (with any frame) and the inner size (the client area).
    virtual Size OuterSize() const = 0;
    virtual Size InnerSize() const = 0;
    // A point of the client area in screen pixels.
    virtual Point ClientToScreen(Point point) const = 0;

    // The window's visible and clickable part: the union of the rectangles (window pixels),
    // set as a whole in one call. ClearRegion shows the whole rectangle again.
    virtual void SetRegion(const std::vector<Rect>& rectangles) = 0;
    virtual void ClearRegion() = 0;
    // The rectangles of the region as set; empty when the window has none.
    virtual std::vector<Rect> Region() const = 0;

    // Above all other windows or among them, without recreating the window.
    virtual void SetTopMost(bool topMost) = 0;
    virtual bool TopMost() const = 0;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // Draws every pending change at once.
    virtual void Repaint() = 0;
    // Raised once when the window first becomes the active window.
    virtual void OnActivate(ClickHandler handler) = 0;
    // Raised once, when the window has first appeared on the screen (mapped and exposed).
    virtual void OnFirstShown(ClickHandler handler) = 0;
    virtual void OnClose(ClickHandler handler) = 0;
    // Raised after the window's screen changed its scale or its size (the window moved to
    // another screen, or the display settings changed), once the backend shows the window and
    // what was drawn on it at the new scale: the program cuts the outline and docks again.
    // Raised too when the work area changed (a panel added, moved or resized, a screen
    // plugged in or made primary). Without it the window keeps its place; a backend that
    // keeps the scale it started at need not raise it.
    virtual void OnDisplayChange(ClickHandler handler) { static_cast<void>(handler); }

    // A native identifier of the window (an X window id), 0 when it has none.
    virtual std::uint64_t NativeId() const = 0;
};

// Controls of one kind addressed by index, like a form designer's control array. Indexes
// need not be contiguous (Btn has 0 to 17, 99 and 101 to 109).
template <class T>
class ControlArray {
  public:
    void Set(int index, T& control) { items_[index] = &control; }
    bool Has(int index) const { return items_.count(index) != 0; }
    // The control at an index that exists (check with Has when in doubt).
    T& operator()(int index) const { return *items_.at(index); }
    std::vector<int> Indexes() const {
        std::vector<int> indexes;
        for (const auto& item : items_) {
            indexes.push_back(item.first);
        }
        return indexes;
    }

  private:
    std::map<int, T*> items_;
};

// The application's event loop and the screen.
class FormApplication {
  public:
    virtual ~FormApplication() = default;
    virtual std::unique_ptr<Form> CreateForm() = 0;
    // Runs the event loop until Quit.
    virtual int Run() = 0;
    virtual void Quit() = 0;
    // Handles the waiting events once (DoEvents).
    virtual void ProcessEvents() = 0;
};

// Creates the one application object; the program's entry calls it first, with its command
// line. Pictures are looked up by name among the program's own pictures. Null when there is
// no display to show the window on; what is missing has then been said on standard error, in
// one line.
std::unique_ptr<FormApplication> CreateFormApplication(int& argc, char** argv);

// The work area (the primary screen without its task bars), in screen pixels.
Rect WorkArea();
// The screen's twips per pixel, horizontally and vertically (15 at 96 dots per inch).
double TwipsPerPixelX();
double TwipsPerPixelY();
// Moves the mouse pointer to a point of the screen; false when it cannot.
bool SetCursorPos(int x, int y);
Point CursorPos();

}  // namespace platform
