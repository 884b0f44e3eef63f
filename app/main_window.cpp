/*
 * Builds the whole main window once and makes it reachable to the rest of the program through
 * Main. The constructor creates the controls in a fixed order and files each one in controls_
 * under the index the handlers use. First come the hidden picture holders for skins and face
 * strips, then a hidden sorting list and the timer. The two shapes follow, and the panel shape
 * holds every button, banner, label and list. The settings, launch and keyboard handlers are then
 * attached, Main is set, and detection gets MainProgramButtons as its painter. The destructor
 * undoes these last two steps.
 */
#include "app/main_window.h"

#include <string>

#include "app/config_handlers.h"
#include "app/keyboard_handlers.h"
#include "app/launch_handlers.h"
#include "app/program_detection.h"
#include "catalogue/link_sites.h"
#include "internet/internet.h"
#include "lang/list_order.h"
#include "window/faces.h"
#include "window/placement.h"

using platform::Colour;
using platform::PictureBox;
using platform::Pointer;
using platform::Rgb;

// Shared by the contact panel, the banners and the update label.
const platform::FontSpec CaptionFont{"MS Sans Serif", 9.75};

namespace {

const Colour kSilver = Rgb(192, 192, 192);
const Colour kOlive = Rgb(128, 128, 0);
const Colour kYellow = Rgb(255, 255, 0);

// index is the Btn index the box is filed under; x and y place its corner inside the panel.
struct ButtonPlace {
    int index;
    int x;
    int y;
};

// Top-left corners of the panel's 32 by 32 buttons.
constexpr ButtonPlace kButtonGrid[] = {
    {101, 5, 10},    {1, 43, 10},    {2, 78, 10},    {3, 113, 10},    {4, 148, 10},
    {0, 183, 10},    {102, 5, 45},   {5, 43, 45},    {6, 78, 45},     {7, 113, 45},
    {10, 148, 45},   {103, 5, 80},   {8, 43, 80},    {9, 78, 80},     {17, 113, 80},
    {106, 148, 80},  {107, 204, 80}, {14, 242, 80},  {104, 5, 115},   {11, 43, 115},
    {105, 78, 115},  {12, 113, 115}, {13, 148, 115}, {109, 204, 115}, {16, 242, 115},
    {108, 204, 150}, {15, 242, 150},
};

// ButtonClick and BannerClick read the address back from the tooltip and trim these spaces off
// again.
std::string Padded(const std::string& text) {
    return " " + text + " ";
}

// A web link, its address both its tooltip and its name for a screen reader.
void MakeLink(PictureBox& box, const std::string& address) {
    box.SetToolTip(Padded(address));
    platform::Accessible told;
    told.role = platform::AccessibleRole::Link;
    told.name = address;
    box.SetAccessible(told);
}

// A hidden picture holder: never shown, never takes input, sized to its picture.
PictureBox& AddHolder(platform::Form& form, int x, int y, int w, int h,
                      const std::string& picture) {
    // No parent: it sits on the form itself, outside the panel, and only lends its picture to
    // others.
    PictureBox& holder = form.AddPictureBox(nullptr);
    holder.SetVisible(false);
    holder.SetEnabled(false);
    holder.SetAutoSize(true);
    holder.SetBounds(x, y, w, h);
    holder.LoadPicture(picture);
    return holder;
}

// As a child of the panel, the box shows and hides with the open panel.
PictureBox& AddPanelBox(platform::Form& form, PictureBox& panel, int x, int y, int w, int h,
                        Colour back, Colour fore) {
    PictureBox& box = form.AddPictureBox(&panel);
    box.SetBounds(x, y, w, h);
    box.SetBackColour(back);
    box.SetForeColour(fore);
    return box;
}

// A pointer style number as the program's handlers give it. The custom style (99) of a
// button without a pointer picture of its own shows the program's hand.
Pointer PointerOfStyle(std::int16_t style) {
    // Any style not listed, 0 for example, gets the ordinary pointer.
    switch (style) {
        case 2:
            return Pointer::CrossHair;
        case 11:
            return Pointer::Hourglass;
        case PointerNoDrop:
            return Pointer::NoDrop;
        case PointerCustom:
            return Pointer::UpHand;
        default:
            return Pointer::Default;
    }
}

// What detection paints on the program buttons.
class MainProgramButtons final : public ProgramButtons {
  public:
    explicit MainProgramButtons(MainForm& form) : form_(form) {}
    // Detection may name a strip or button the form lacks; such a call is ignored. The global
    // CopyFace is qualified so the member does not call itself.
    void CopyFace(std::int16_t strip, std::int32_t cellX, std::int16_t button) override {
        if (form_.icons.Has(strip) && form_.Btn.Has(button)) {
            ::CopyFace(form_.icons(strip), cellX, form_.Btn(button));
        }
    }
    void SetPointer(std::int16_t button, std::int16_t pointerStyle) override {
        if (form_.Btn.Has(button)) {
            form_.Btn(button).SetPointer(PointerOfStyle(pointerStyle));
        }
    }

  private:
    MainForm& form_;
};

}  // namespace

MainWindow::MainWindow(platform::FormApplication& application) : form_(application.CreateForm()) {
    platform::Form& form = *form_;
    MainForm& c = controls_;
    c.Window = &form;
    // The caption is a blank.
    form.SetCaption(" ");
    // The caption is a blank; a screen reader names the window by the program.
    form.SetAccessibleName("VelorinMenu");
    form.SetIcon("window_icon.ico");
    form.SetPointer(Pointer::UpHand);
    form.OnDisplayChange(RedockAfterDisplayChange);
    form.Resize(301, 455);
    form.Move(0, 42);

    // Hidden picture holders.
    const int skinPlaces[5][2] = {{8, 459}, {28, 474}, {58, 499}, {85, 526}, {111, 552}};
    // Five skins, skin0.bmp to skin4.bmp, each the panel shape's 289 by 447.
    for (int i = 0; i < 5; ++i) {
        c.skin.Set(i, AddHolder(form, skinPlaces[i][0], skinPlaces[i][1], 289, 447,
                                "skin" + std::to_string(i) + ".bmp"));
    }
    const int iconPlaces[5][2] = {{326, 190}, {327, 228}, {328, 268}, {327, 310}, {328, 350}};
    const char* const iconPictures[5] = {"faces_faded.bmp", "faces_coloured.bmp", "config_off.bmp",
                                         "config_on.bmp", "fixed_faces.bmp"};
    for (int i = 0; i < 5; ++i) {
        // Strips 0 and 1 are 544 wide. Strips 2 to 4 are 96 wide, three 32-pixel cells, which
        // ShowSetting picks with cellX 0, 32 and 64.
        c.icons.Set(i, AddHolder(form, iconPlaces[i][0], iconPlaces[i][1], i < 2 ? 544 : 96, 32,
                                 iconPictures[i]));
    }

    // Never seen; it sorts texts with the same ordering as the language list.
    platform::ListBox& sorter = form.AddListBox(nullptr);
    sorter.SetBounds(596, 319, 50, 15);
    sorter.SetVisible(false);
    sorter.SetEnabled(false);
    sorter.SetOrder(CompareListTexts);
    c.XFerLS = &sorter;

    platform::Timer& timer = form.AddTimer();
    timer.SetInterval(10);
    timer.SetEnabled(false);
    timer.OnTimer(TimerTick);
    // Only the ticks at which the update button may change need to wake the program.
    timer.SetTicksUntilNeeded(TicksToBlinkMoment);
    c.Tim = &timer;

    // The two shapes, one handler for the pair.
    const char* const shapeTips[2] = {"Click to open menu", "Click to close menu"};
    // Shape 0 is the closed emblem (68 by 75), and shape 1 is the open panel (289 by 447). The
    // index is captured so that ShapePress knows which one was pressed.
    for (int i = 0; i < 2; ++i) {
        PictureBox& shape = form.AddPictureBox(nullptr);
        shape.SetBounds(0, 0, i == 0 ? 68 : 289, i == 0 ? 75 : 447);
        shape.SetVisible(false);
        shape.SetAutoSize(true);
        shape.SetPointer(Pointer::UpHand);
        shape.SetToolTip(shapeTips[i]);
        shape.OnMouseDown(
            [i](int button, int shift, int x, int y) { ShapePress(i, button, shift, x, y); });
        c.picShape.Set(i, shape);
    }
    c.picShape(0).LoadPicture("shape.bmp");
    PictureBox& panel = c.picShape(1);

    // The panel's buttons.
    const Colour window = platform::SystemWindowColour();
    const Colour windowText = platform::SystemWindowTextColour();
    for (const ButtonPlace& place : kButtonGrid) {
        // The quit button and the vendor links (101 to 109) are silver; the program buttons take
        // the system window colour.
        const bool silver = place.index == 0 || place.index > 100;
        PictureBox& button = AddPanelBox(form, panel, place.x, place.y, 32, 32,
                                         silver ? kSilver : window, windowText);
        if (place.index == 0) {
            button.SetAutoSize(true);
        }
        if (place.index > 100) {
            // Indexes 101 to 109 map to VendorSites 0 to 8.
            MakeLink(button, LinkAddress(VendorSites[place.index - 101]));
        }
        c.Btn.Set(place.index, button);
    }
    PictureBox& contact = AddPanelBox(form, panel, 5, 150, 175, 32, kOlive, kYellow);
    contact.SetFont(CaptionFont);
    contact.SetPointer(Pointer::DiagonalHand);
    // The contact panel is filed as Btn(99); ButtonClick ignores that index, and ApplySettings
    // prints its caption.
    c.Btn.Set(99, contact);

    for (int i = 0; i < 3; ++i) {
        PictureBox& banner = AddPanelBox(form, panel, 2, 198 + 52 * i, 275, 50, kOlive, kYellow);
        banner.SetFont(CaptionFont);
        // Banners 0 and 1 are picture links. Banner 2 is a text panel that also carries the update
        // label.
        if (i < 2) {
            banner.LoadPicture("banner" + std::to_string(i) + ".bmp");
            MakeLink(banner, LinkAddress(BannerSites[i]));
        } else {
            banner.SetPointer(Pointer::DiagonalHand);
        }
        c.Banner.Set(i, banner);
    }
    // Child of Banner(2) and covering nearly all of it; InstallUpdate shows it for the download's
    // progress.
    platform::Label& label = form.AddLabel(&c.Banner(2));
    label.SetBounds(0, 6, 275, 33);
    label.SetBackColour(kOlive);
    label.SetForeColour(kYellow);
    label.SetFont(CaptionFont);
    label.SetVisible(false);
    label.SetText("<update label>");
    c.LblUpd = &label;

    // The update button is a 6 by 6 green dot on the panel.
    c.BtnUpd = &AddPanelBox(form, panel, 199, 57, 6, 6, Rgb(0, 128, 0), windowText);

    platform::ListBox& languages = form.AddListBox(&panel);
    languages.SetBounds(10, 368, 118, 32);
    languages.SetBackColour(kOlive);
    languages.SetForeColour(kYellow);
    languages.SetOrder(CompareListTexts);
    c.Lng = &languages;

    // Indexes 0 to 3 sit at these x positions, so from left to right the order is 3, 1, 0, 2.
    // Button 3, the position button, gets a darker text colour.
    const int cfgX[4] = {207, 172, 242, 137};
    for (int i = 0; i < 4; ++i) {
        PictureBox& button = AddPanelBox(form, panel, cfgX[i], 368, 32, 32, window,
                                         i == 3 ? Rgb(64, 64, 0) : windowText);
        c.BtnCfg.Set(i, button);
    }
    c.BtnCfg(3).SetPointer(Pointer::CrossHair);
    // PaintPositionButton's FillCircle draws the place marker in this fill colour.
    c.BtnCfg(3).SetFillColour(Rgb(0, 128, 0));

    // The handlers reach controls through Main, which is set only below, once every control
    // exists.
    WireSettingsHandlers(controls_);
    WireLaunchHandlers(controls_);
    WireKeyboardHandlers(controls_);

    Main = &controls_;
    // Owned by the window and kept alive for as long as detection may paint through it.
    programButtons_ = std::make_unique<MainProgramButtons>(controls_);
    AttachProgramButtons(programButtons_.get());
}

MainWindow::~MainWindow() {
    // Detached first, so detection never calls a painter whose form is being destroyed.
    AttachProgramButtons(nullptr);
    // Main is cleared only while it still points here, so a window set up later keeps it.
    if (Main == &controls_) {
        Main = nullptr;
    }
}
