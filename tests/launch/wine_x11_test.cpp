// Stitch programs as a Linux user has them: installed under real Wine by a real NSIS
// installer into a Wine prefix of the test's own, then found and started by the real menu on
// a private X display (Xvfb and openbox). The installer is 64-bit (no 32-bit code runs on
// these machines) but writes its keys where a 32-bit one does on win64 (Wow6432Node), and
// installs a stand-in program, built here with mingw-w64, under the names of three catalogue
// rows of different forms: a folder value, an uninstall key's InstallLocation, an HKCU value.
#include <sys/stat.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/menu_on_x.h"
#include "tests/support/wine_test.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

// A program button's number and the top-left corner of its 32 by 32 face on the open panel.
struct ProgramButton {
    int number;
    int x;
    int y;
};
constexpr ProgramButton kProgramButtons[] = {
    {1, 43, 10},   {2, 78, 10},    {3, 113, 10},   {4, 148, 10},   {5, 43, 45},    {6, 78, 45},
    {7, 113, 45},  {10, 148, 45},  {8, 43, 80},    {9, 78, 80},    {17, 113, 80},  {14, 242, 80},
    {11, 43, 115}, {12, 113, 115}, {13, 148, 115}, {16, 242, 115}, {15, 242, 150},
};
// The rows the installer below writes: WinStitch, Cross Stitch Professional, SewWhat-Pro.
constexpr int kWinStitch = 8, kCrossStitchPro = 13, kSewWhatPro = 15;

// Program n's face, cell n - 1 of a face strip, as 0xRRGGBB row by row.
std::vector<unsigned long> Face(const QImage& strip, int number) {
    std::vector<unsigned long> face;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            face.push_back(strip.pixel((number - 1) * 32 + x, y) & 0xFFFFFFu);
        }
    }
    return face;
}

class WineX11Test : public WineTest {
  protected:
    void SetUp() override {
        WineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        SuppressDbusLeakReports();
        setenv("PULSE_SERVER", ("unix:" + Native("no-pulse")).c_str(), 1);
    }
    void TearDown() override {
        menu_.Stop();
        unsetenv("PULSE_SERVER");
        WineTest::TearDown();
    }

    // The prefix's registry files as they are on disk: each one's inode and modification time
    // (Wine saves by renaming a new file over the old), empty when one is missing.
    std::string RegistryFiles() const {
        std::string seen;
        for (const char* name : {"system.reg", "user.reg", "userdef.reg"}) {
            struct stat st {};
            if (stat(Native(std::string("prefix/") + name).c_str(), &st) != 0) {
                return "";
            }
            seen += std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec) + " ";
        }
        return seen;
    }

    MenuOnX menu_{Session()};
};

TEST_F(WineX11Test, ProgramsInstalledUnderWineShowColouredAndStartInTheirFolder) {
    ASSERT_TRUE(MakePrefix()) << "wine could not make a prefix";
    ASSERT_TRUE(BuildWindowsProgram(VM_SOURCE_DIR "/tests/launch/wine_standin.cpp", "standin.exe"));
    const std::string x86 = "C:\\Program Files (x86)\\";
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
    ASSERT_TRUE(RunProgram({"wine", Native("setup.exe"), "/S"})) << "the installer failed";
    ASSERT_TRUE(WaitForWine());
    // Where a 32-bit installer's keys land on win64: the menu has to find them there.
    ASSERT_NE(ReadFile("prefix/system.reg")
                  .find("[Software\\\\Wow6432Node\\\\Ursa Software\\\\"
                        "WinStitch]"),
              std::string::npos);
    const std::string registryBefore = RegistryFiles();
    ASSERT_FALSE(registryBefore.empty());

    const QImage faded =
        QImage(VM_SOURCE_DIR "/assets/faces_faded.bmp").convertToFormat(QImage::Format_RGB32);
    const QImage coloured =
        QImage(VM_SOURCE_DIR "/assets/faces_coloured.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(coloured.width(), 17 * 32);
    ASSERT_EQ(faded.width(), 17 * 32);

    ASSERT_TRUE(menu_.Start({VM_MENU_BINARY})) << "the emblem did not appear";
    const platform::Point closed = menu_.Closed();
    platform::Point open{};
    ASSERT_TRUE(menu_.Open(open)) << "the panel did not open";

    // The three installed rows show their coloured faces, every other one its faded face.
    auto installed = [](int number) {
        return number == kWinStitch || number == kCrossStitchPro || number == kSewWhatPro;
    };
    auto facesAsDetected = [&] {
        for (const ProgramButton& b : kProgramButtons) {
            const QImage& strip = installed(b.number) ? coloured : faded;
            if (Session().ScreenPixels(open.x + b.x, open.y + b.y, 32, 32) !=
                Face(strip, b.number)) {
                return false;
            }
        }
        return true;
    };
    ASSERT_NE(Face(coloured, kWinStitch), Face(faded, kWinStitch));
    EXPECT_TRUE(Eventually(facesAsDetected, 5000));
    for (const ProgramButton& b : kProgramButtons) {
        const std::vector<unsigned long> shown =
            Session().ScreenPixels(open.x + b.x, open.y + b.y, 32, 32);
        EXPECT_EQ(shown == Face(coloured, b.number), installed(b.number)) << b.number;
        EXPECT_EQ(shown == Face(faded, b.number), !installed(b.number)) << b.number;
    }
    // Looking never writes into the prefix.
    EXPECT_EQ(RegistryFiles(), registryBefore);

    // A click starts WinStitch under Wine, in its own folder, and closes the panel.
    const platform::Point button{open.x + 43 + 16, open.y + 80 + 16};
    ASSERT_TRUE(MenuOnX::ClickAt(button));
    ASSERT_TRUE(Eventually([&] { return Exists("prefix/drive_c/standin.rec"); }, 60000))
        << "the stand-in did not run under Wine";
    EXPECT_EQ(
        ReadFile("prefix/drive_c/standin.rec"),
        x86 + "Ursa Software\\WinStitch\\winstitch.exe\n" + x86 + "Ursa Software\\WinStitch\n1\n");
    platform::Point to{};
    EXPECT_TRUE(menu_.MovedFrom(open, to)) << "the panel did not close";
    EXPECT_EQ(to, closed);
}

}  // namespace
