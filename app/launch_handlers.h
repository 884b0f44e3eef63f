// Clicks on the panel's buttons and banners: quitting, starting the detected programs and
// opening the vendors' and the banners' web sites.
#pragma once
#include <functional>
#include <string>

struct MainForm;

// Click of Btn(index): 0 quits; 1 to 17 start the detected program (nothing when it is not
// installed); 101 to 109 open the vendor's site held in the button's tooltip; any other
// index (the contact panel 99 included) does nothing. A started program or site closes the
// panel silently, leaving the pointer where it is.
void ButtonClick(int index);

// Click of Banner(index): 0 and 1 tell the maker's server about the click, then open the
// site held in the banner's tooltip and close the panel silently, with the pointer placed on
// the closed emblem; 2 does nothing.
void BannerClick(int index);

// What ends the program once quitting has done its work (the application's event loop is
// told to stop). Set by the program's entry; while empty, quitting ends nothing.
extern std::function<void()> EndProgram;

// A file of TempFolder, by name, that quitting leaves in place: the setup that was just
// handed to the desktop, which may not have opened it yet. Empty: every file goes.
extern std::string KeptTempFile;

// Attaches ButtonClick, BannerClick and the update button's InstallUpdate to the form.
void WireLaunchHandlers(MainForm& form);

void ResetLaunchState();
