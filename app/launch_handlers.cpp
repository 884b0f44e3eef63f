#include "app/launch_handlers.h"

#include "app/install_update.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "internet/internet.h"
#include "misc/open_web_page.h"
#include "misc/text_utils.h"
#include "platform/folders.h"
#include "platform/form.h"
#include "platform/shell.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/sounds.h"
#include "window/window_state.h"

std::function<void()> EndProgram;
std::string KeptTempFile;

namespace {

constexpr int kQuitButton = 0;
constexpr int kFirstVendorButton = 101;
constexpr int kLastVendorButton = 109;

// The custom pointer (style 99) of a control without a pointer picture of its own: the
// program's hand.
constexpr platform::Pointer kCustomPointer = platform::Pointer::UpHand;

// Closes the open panel as a left press on the shape does, without its sound. skipPointer:
// the pointer stays where the user left it instead of going onto the emblem.
void ClosePanelSilently(bool skipPointer) {
    ToggleSound = 0;
    if (skipPointer) {
        SkipPointerMove = true;
    }
    ShapeMouseDown(CurrentShape, platform::LeftButton, 0, 0, 0);
}

// A tooltip holding a host name with a space on each side, as the address to open.
std::string AddressOfTip(const platform::Control& control) {
    return AddHttpPrefix(TrimSpaces(control.ToolTip()));
}

void Quit() {
    PlayMenuSound(1);
    // From here on nothing stops the quit: each step passes over its own failure.
    // Without a temporary folder of its own the program downloaded nothing: nothing to empty.
    if (!TempFolder.empty()) {
        platform::DeleteFiles(TempFolder + "\\*.*", KeptTempFile);
    }
    if (Main != nullptr && Main->Tim != nullptr) {
        Main->Tim->SetEnabled(false);
    }
    WriteSettings();
    if (Main != nullptr && Main->Window != nullptr) {
        Main->Window->Hide();
    }
    if (EndProgram) {
        EndProgram();
    }
}

void StartInstalledProgram(int n) {
    const std::string path = ProgramEntry[static_cast<std::size_t>(n)].Path;
    if (path.empty()) {
        return;
    }
    PlayMenuSound(1);
    platform::PictureBox& button = Main->Btn(n);
    button.SetPointer(platform::Pointer::Hourglass);
    // A program that has gone since start-up simply does not start; the menu closes anyway.
    platform::StartProgram(path);
    button.SetPointer(kCustomPointer);
    ClosePanelSilently(true);
}

void OpenVendorSite(int index) {
    PlayMenuSound(1);
    platform::PictureBox& button = Main->Btn(index);
    button.SetPointer(platform::Pointer::Hourglass);
    OpenWebPage(AddressOfTip(button));
    ClosePanelSilently(true);
    button.SetPointer(kCustomPointer);
}

}  // namespace

void ButtonClick(int index) {
    if (Main == nullptr || !Main->Btn.Has(index)) {
        return;
    }
    if (index == kQuitButton) {
        Quit();
    } else if (index >= 1 && index <= ProgramCount) {
        StartInstalledProgram(index);
    } else if (index >= kFirstVendorButton && index <= kLastVendorButton) {
        OpenVendorSite(index);
    }
}

void BannerClick(int index) {
    if (Main == nullptr || (index != 0 && index != 1) || !Main->Banner.Has(index)) {
        return;
    }
    PlayMenuSound(1);
    platform::PictureBox& banner = Main->Banner(index);
    banner.SetPointer(platform::Pointer::Hourglass);
    // The page is opened whether or not the server heard of the click.
    SendBannerPing(index == 0 ? "ems" : "wdc");
    OpenWebPage(AddressOfTip(banner));
    ClosePanelSilently(false);
    banner.SetPointer(kCustomPointer);
}

void WireLaunchHandlers(MainForm& form) {
    for (int index : form.Btn.Indexes()) {
        form.Btn(index).OnClick([index]() { ButtonClick(index); });
    }
    for (int index : form.Banner.Indexes()) {
        form.Banner(index).OnClick([index]() { BannerClick(index); });
    }
    if (form.BtnUpd != nullptr) {
        form.BtnUpd->OnClick(InstallUpdate);
    }
}

void ResetLaunchState() {
    EndProgram = nullptr;
    KeptTempFile.clear();
}
