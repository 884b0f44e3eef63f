/*
 * Helps the Wine tests of the menu's detection of installed programs. InstallStandins builds
 * standin.exe and has an NSIS installer copy it into three program folders, each folder recorded
 * in a different kind of registry value. ExpectFacesOfStandins then checks that the open panel
 * shows coloured faces for exactly those three programs and faded faces for the rest.
 */
#include "tests/support/wine_standins.h"

#include <gtest/gtest.h>

#include "tests/support/menu_on_x.h"
#include "tests/support/x_session.h"

// Faces are 32×32 tiles in a strip numbered from 1, so face 3 starts at x = 64; alpha is masked
// off so only the colour is compared.
std::vector<unsigned long> Face(const QImage& strip, int number) {
    std::vector<unsigned long> face;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            face.push_back(strip.pixel((number - 1) * 32 + x, y) & 0xFFFFFFu);
        }
    }
    return face;
}

void ExpectFacesOfStandins(const XSession& session, platform::Point open) {
    const QImage faded =
        QImage(VM_SOURCE_DIR "/assets/faces_faded.bmp").convertToFormat(QImage::Format_RGB32);
    const QImage coloured =
        QImage(VM_SOURCE_DIR "/assets/faces_coloured.bmp").convertToFormat(QImage::Format_RGB32);
    // Both strips must hold 17 faces, and the faces of one installed program must differ between
    // them, or the checks below could not tell installed from missing.
    ASSERT_EQ(coloured.width(), 17 * 32);
    ASSERT_EQ(faded.width(), 17 * 32);
    ASSERT_NE(Face(coloured, kWinStitch), Face(faded, kWinStitch));

    auto installed = [](int number) {
        return number == kWinStitch || number == kCrossStitchPro || number == kSewWhatPro;
    };
    // The panel may still be drawing after it settles, so all faces are polled together for up to
    // 5 s before each button is checked on its own.
    auto facesAsDetected = [&] {
        for (const ProgramButton& b : kProgramButtons) {
            const QImage& strip = installed(b.number) ? coloured : faded;
            if (session.ScreenPixels(open.x + b.x, open.y + b.y, 32, 32) != Face(strip, b.number)) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(Eventually(facesAsDetected, 5000));
    for (const ProgramButton& b : kProgramButtons) {
        const std::vector<unsigned long> shown =
            session.ScreenPixels(open.x + b.x, open.y + b.y, 32, 32);
        // Each button must match exactly one strip, and the message names the button that fails.
        EXPECT_EQ(shown == Face(coloured, b.number), installed(b.number)) << b.number;
        EXPECT_EQ(shown == Face(faded, b.number), !installed(b.number)) << b.number;
    }
}

void WineStandinsTest::InstallStandins() {
    ASSERT_TRUE(
        BuildWindowsProgram(VM_SOURCE_DIR "/tests/support/wine_standin.cpp", "standin.exe"));
    // The folders below are joined to x86 with no separator, so kProgramFiles must end in a
    // backslash.
    const std::string x86 = kProgramFiles;
    // Each registry value written below ends in a backslash after its folder.
    WriteFile("setup.nsi",
              "Unicode true\n"
              "Target amd64-unicode\n"
              "Name \"Stitch stand-ins\"\n"
              "OutFile \"" +
                  Native("setup.exe") +
                  "\"\n"
                  "RequestExecutionLevel admin\n"
                  "Section\n"
                  "  SetRegView 32\n"
                  // A folder value; the file's name differs in case from the catalogue's.
                  "  SetOutPath \"" +
                  x86 +
                  "Ursa Software\\WinStitch\"\n"
                  "  File \"/oname=winstitch.exe\" \"" +
                  Native("standin.exe") +
                  "\"\n"
                  "  WriteRegStr HKLM \"Software\\Ursa Software\\WinStitch\" \"Appdir\" \"" +
                  x86 +
                  "Ursa Software\\WinStitch\\\"\n"
                  // An uninstall key's InstallLocation.
                  "  SetOutPath \"" +
                  x86 +
                  "Cross Stitch Professional Platinum\"\n"
                  "  File \"/oname=Xstitch.exe\" \"" +
                  Native("standin.exe") +
                  "\"\n"
                  "  WriteRegStr HKLM \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                  "Cross Stitch Professional Platinum_is1\" \"InstallLocation\" \"" +
                  x86 +
                  "Cross Stitch Professional Platinum\\\"\n"
                  // An HKCU value, which no view redirects.
                  "  SetOutPath \"" +
                  x86 +
                  "SewWhat-Pro\"\n"
                  "  File \"/oname=SewWhat-Pro.exe\" \"" +
                  Native("standin.exe") +
                  "\"\n"
                  "  WriteRegStr HKCU \"Software\\S & S Computing\\SewWhat-Pro\\Path\" "
                  "\"Startup\" \"" +
                  x86 +
                  "SewWhat-Pro\\\"\n"
                  "SectionEnd\n");
    ASSERT_TRUE(BuildInstaller(Native("setup.nsi")));
    // /S runs the installer silently, without its pages.
    ASSERT_TRUE(RunProgram({"wine", Native("setup.exe"), "/S"})) << "the installer failed";
    // Wine must be done before the prefix's system.reg is read from the host.
    ASSERT_TRUE(WaitForWine());
    // Where a 32-bit installer's keys land on win64: the menu has to find them there.
    ASSERT_NE(ReadFile("prefix/system.reg")
                  .find("[Software\\\\Wow6432Node\\\\Ursa Software\\\\"
                        "WinStitch]"),
              std::string::npos);
}
