// Stitch programs as a Linux user has them: installed under real Wine by a real NSIS
// installer into a Wine prefix of the test's own (tests/support/wine_standins.h), then found
// and started by the real menu on a private X display (Xvfb and openbox).
#include <sys/stat.h>

#include <string>

#include "tests/support/menu_on_x.h"
#include "tests/support/wine_standins.h"
#include "tests/support/x_session.h"

namespace {

class WineX11Test : public WineStandinsTest {
  protected:
    void SetUp() override {
        WineStandinsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        SuppressDbusLeakReports();
        setenv("PULSE_SERVER", ("unix:" + Native("no-pulse")).c_str(), 1);
    }
    void TearDown() override {
        menu_.Stop();
        unsetenv("PULSE_SERVER");
        WineStandinsTest::TearDown();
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
    ASSERT_NO_FATAL_FAILURE(InstallStandins());
    const std::string registryBefore = RegistryFiles();
    ASSERT_FALSE(registryBefore.empty());

    ASSERT_TRUE(menu_.Start({VM_MENU_BINARY})) << "the emblem did not appear";
    const platform::Point closed = menu_.Closed();
    platform::Point open{};
    ASSERT_TRUE(menu_.Open(open)) << "the panel did not open";

    // The three installed rows show their coloured faces, every other one its faded face.
    ExpectFacesOfStandins(Session(), open);
    // Looking never writes into the prefix.
    EXPECT_EQ(RegistryFiles(), registryBefore);

    // A click starts WinStitch under Wine, in its own folder, and closes the panel.
    const platform::Point button{open.x + kWinStitchButton.x + 16,
                                 open.y + kWinStitchButton.y + 16};
    ASSERT_TRUE(MenuOnX::ClickAt(button));
    ASSERT_TRUE(Eventually([&] { return Exists(kStandinRecord); }, 60000))
        << "the stand-in did not run under Wine";
    const std::string x86 = kProgramFiles;
    EXPECT_EQ(ReadFile(kStandinRecord), x86 + "Ursa Software\\WinStitch\\winstitch.exe\n" + x86 +
                                            "Ursa Software\\WinStitch\n1\n");
    platform::Point to{};
    EXPECT_TRUE(menu_.MovedFrom(open, to)) << "the panel did not close";
    EXPECT_EQ(to, closed);
}

}  // namespace
