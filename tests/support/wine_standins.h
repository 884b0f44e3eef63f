// Stitch programs as their users have them under Wine, for the menu to find: a stand-in
// program (wine_standin.cpp, built with mingw-w64) installed into the test's prefix by a real
// NSIS installer under the names of three catalogue rows of different forms (a folder value,
// an uninstall key's InstallLocation, an HKCU value). The installer is 64-bit (no 32-bit code
// runs on these machines) but writes its keys where a 32-bit one does on win64
// (Wow6432Node). Also the open panel's program buttons, to check which faces it shows.
#pragma once
#include <QImage>
#include <string>
#include <vector>

#include "platform/form.h"
#include "tests/support/wine_test.h"

class XSession;

// A program button's number and the top-left corner of its 32 by 32 face on the open panel.
struct ProgramButton {
    int number;
    int x;
    int y;
};
inline constexpr ProgramButton kProgramButtons[] = {
    {1, 43, 10},   {2, 78, 10},    {3, 113, 10},   {4, 148, 10},   {5, 43, 45},    {6, 78, 45},
    {7, 113, 45},  {10, 148, 45},  {8, 43, 80},    {9, 78, 80},    {17, 113, 80},  {14, 242, 80},
    {11, 43, 115}, {12, 113, 115}, {13, 148, 115}, {16, 242, 115}, {15, 242, 150},
};
// The rows the stand-in installer writes: WinStitch, Cross Stitch Professional, SewWhat-Pro.
inline constexpr int kWinStitch = 8, kCrossStitchPro = 13, kSewWhatPro = 15;
// WinStitch's button on the open panel.
inline constexpr ProgramButton kWinStitchButton = {kWinStitch, 43, 80};

// Program n's face, cell n - 1 of a face strip, as 0xRRGGBB row by row.
std::vector<unsigned long> Face(const QImage& strip, int number);

// Expects the open panel at `open` to show the stand-ins' rows with their coloured faces and
// every other row with its faded face (waiting a while for them to be drawn).
void ExpectFacesOfStandins(const XSession& session, platform::Point open);

class WineStandinsTest : public WineTest {
  protected:
    // The folder, as Windows names it, that the installer puts its programs under.
    static constexpr const char* kProgramFiles = "C:\\Program Files (x86)\\";
    // What the stand-in records when it runs, relative to the tree: its command's program,
    // its working folder and its argument count, a line each.
    static constexpr const char* kStandinRecord = "prefix/drive_c/standin.rec";

    // Builds the stand-in and its installer and installs the stand-ins silently in the
    // prefix, which must exist; a fatal failure when any step fails.
    void InstallStandins();
};
