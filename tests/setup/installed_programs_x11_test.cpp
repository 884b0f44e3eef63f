// The real Windows program among the stitch programs of its users: the Windows build's own
// setup installs it under real Wine on a private X display, into a prefix where a real
// installer has put stand-in stitch programs (tests/support/wine_standins.h). The installed
// menu finds them in the prefix's registry, colours their buttons and starts one on a click;
// and its sounds are heard through a private PulseAudio daemon's null sink, which Wine's
// sound driver plays into (PULSE_SERVER). Skipped until the Windows build in
// VM_WINDOWS_BUILD has made its setup.
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/pulse_fixture.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/pulse_session.h"
#include "tests/support/windows_build_setup.h"
#include "tests/support/wine_standins.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

// Where one of the menu's own sounds is loud, as the recorder would hear it played whole.
Heard HeardIn(const std::string& wave) {
    std::ifstream in(wave, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t data = bytes.find("data");
    std::vector<std::int16_t> samples;
    for (std::size_t i = data + 8; data != std::string::npos && i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return MonitorRecorder::Find(samples);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

class InstalledProgramsTest : public WineStandinsTest {
  protected:
    void SetUp() override {
        WineStandinsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        setup_ = WindowsBuildSetup();
        if (const std::string missing = MissingWindowsSetup(setup_); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // Offline: the menu's requests meet a proxy port that nothing listens on and fail at
        // once, as they do on a machine without a network.
        SetEnv("http_proxy", "http://127.0.0.1:9");
        SetEnv("https_proxy", "http://127.0.0.1:9");
        // No sound server unless a test starts one.
        SetEnv("PULSE_SERVER", "unix:" + Native("no-pulse"));
        ASSERT_TRUE(MakePrefix()) << "wine could not make a prefix";
    }
    void TearDown() override {
        menu_.Stop();
        pulse_.Stop();
        WineStandinsTest::TearDown();
    }

    // Installs the menu silently with its setup, which starts it, and waits for its emblem.
    void InstallMenu() {
        ASSERT_TRUE(RunProgram({"wine", setup_.string(), "/S"})) << "the setup failed";
        ASSERT_TRUE(menu_.Attach(60000)) << "the installed menu's emblem did not appear";
    }

    // What the recorder heard since it started, once ms milliseconds more have passed.
    Heard HeardAfter(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return MonitorRecorder::Find(pulse_.Recorder().Stop());
    }

    fs::path setup_;
    MenuOnX menu_{Session()};
    PulseSession pulse_;
};

TEST_F(InstalledProgramsTest, StitchProgramsInstalledInThePrefixShowColouredAndStartOnAClick) {
    ASSERT_NO_FATAL_FAILURE(InstallStandins());
    ASSERT_NO_FATAL_FAILURE(InstallMenu());
    const platform::Point closed = menu_.Closed();
    platform::Point open{};
    ASSERT_TRUE(menu_.Open(open)) << "the panel did not open";

    // The three installed rows show their coloured faces, every other one its faded face.
    ExpectFacesOfStandins(Session(), open);

    // A click starts WinStitch with no arguments, in its own folder, and closes the panel.
    // Windows names are blind to case: the menu may name the file as the catalogue spells it.
    ASSERT_TRUE(
        MenuOnX::ClickAt({open.x + kWinStitchButton.x + 16, open.y + kWinStitchButton.y + 16}));
    ASSERT_TRUE(Eventually([&] { return Exists(kStandinRecord); }, 60000))
        << "the stand-in did not run";
    // Its program, its working folder and its argument count, a line each.
    std::istringstream record(Lower(ReadFile(kStandinRecord)));
    std::string program, folder, count;
    ASSERT_TRUE(std::getline(record, program) && std::getline(record, folder) &&
                std::getline(record, count));
    EXPECT_EQ(program,
              Lower(std::string(kProgramFiles) + "Ursa Software\\WinStitch\\winstitch.exe"));
    EXPECT_EQ(folder, Lower(std::string(kProgramFiles) + "Ursa Software\\WinStitch"));
    EXPECT_EQ(count, "1");
    platform::Point to{};
    EXPECT_TRUE(menu_.MovedFrom(open, to)) << "the panel did not close";
    EXPECT_EQ(to, closed);
}

TEST_F(InstalledProgramsTest, GreetingAndOpeningSoundsAreHeardThroughPulseAudio) {
    ASSERT_TRUE(pulse_.Start(Native("run"))) << "pulseaudio did not start";
    const Heard greeting = HeardIn(VM_SOURCE_DIR "/assets/sounds/VelorinMenu2.wav");
    const Heard opening = HeardIn(VM_SOURCE_DIR "/assets/sounds/VelorinMenu3.wav");
    ASSERT_TRUE(greeting.any && opening.any);
    ASSERT_GT(std::abs(greeting.Span() - opening.Span()), 0.1);

    // Shown for the first time, the menu greets: sound 2, played whole.
    ASSERT_TRUE(pulse_.Recorder().Start(pulse_.Daemon().Server(), Native("greeting.raw")));
    ASSERT_NO_FATAL_FAILURE(InstallMenu());
    const Heard greeted = HeardAfter(1500);
    EXPECT_TRUE(greeted.any) << "no greeting heard";
    EXPECT_NEAR(greeted.Span(), greeting.Span(), 0.06);

    // Opening the panel plays sound 3.
    ASSERT_TRUE(pulse_.Recorder().Start(pulse_.Daemon().Server(), Native("opening.raw")));
    platform::Point open{};
    ASSERT_TRUE(menu_.Open(open)) << "the panel did not open";
    const Heard opened = HeardAfter(1000);
    EXPECT_TRUE(opened.any) << "no sound heard on opening";
    EXPECT_NEAR(opened.Span(), opening.Span(), 0.06);
}

}  // namespace
