// The update button: downloading, verifying and starting the newer setup, then quitting.
#pragma once

// Click of BtnUpd. Does nothing unless an update is available. The setup is downloaded into
// TempFolder with its progress in LblUpd and opened only when the update list gave its
// digest and the file matches it: the Windows setup is started, the Linux build's Debian
// package goes to the desktop's program for its type, a package installer that asks the
// user. Then the program quits as through the quit button. A
// failed download leaves the label showing its last text; a refused setup hides the label,
// gives the button its pointer back and stays in TempFolder.
void InstallUpdate();
