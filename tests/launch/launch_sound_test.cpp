// What the panel's clicks are heard to play, through a private PulseAudio daemon with a null
// sink: sound 1 for a click that does something, nothing for a program that is not
// installed, and a silent close after a launch.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/launch_handlers.h"
#include "app/main_window.h"
#include "app/program_values.h"
#include "catalogue/catalogue.h"
#include "tests/sound/pulse_fixture.h"
#include "tests/support/pulse_session.h"
#include "tests/support/temp_tree.h"
#include "tests/window/offscreen_app.h"
#include "window/placement.h"
#include "window/window_state.h"

namespace {

// Writes the low `bytes` bytes least significant first, the byte order of a RIFF wave header.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A loud 16-bit mono square wave of the given length as a PCM wave file.
std::string SquareWaveFile(double seconds) {
    const std::uint32_t rate = 44100;
    std::string data;
    // 0.4 seconds at 44100 frames per second gives 17640 frames.
    const int frames = static_cast<int>(seconds * rate);
    for (int i = 0; i < frames; ++i) {
        // Flips every 50 frames between 0x4000 and 0xC000 (±16384 as signed 16-bit), so one period
        // is 100 frames, 441 Hz.
        PutLe(data, (i / 50) % 2 ? 0x4000u : 0xC000u, 2);
    }
    std::string out = "RIFF";
    // The RIFF size counts everything after this field: 36 header bytes plus the samples.
    PutLe(out, 36 + static_cast<std::uint32_t>(data.size()), 4);
    out += "WAVEfmt ";
    // fmt chunk of 16 bytes: format 1 (PCM), one channel, the rate, rate × 2 bytes per second,
    // 2-byte frames, 16 bits.
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

class LaunchSoundTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        // The daemon runs from a folder in the temporary tree; without it no test here can hear
        // anything.
        ASSERT_TRUE(pulse_.Start(Native("run"))) << "pulseaudio did not start";
        window_ = std::make_unique<MainWindow>(OffscreenApplication());
        TwipsPerPixelX = static_cast<float>(platform::TwipsPerPixelX());
        TwipsPerPixelY = static_cast<float>(platform::TwipsPerPixelY());
        SoundsFolder = Module("Sounds");
        MakeDirs("Sounds");
        MakeDirs("tmp/VelorinMenu");
        TempFolder = Module("tmp/VelorinMenu");
        MakeDirs("settings");
        SettingsFolder = Module("settings");
        SettingsFile = Module("settings/VelorinMenu.cfg");
        // Ending the program only counts calls, so a quit click leaves the test running.
        EndProgram = [this]() { ++ended_; };
        WriteFile("bin/prog", "#!/bin/sh\nexit 0\n");
        // The script must be executable for program 6 to count as installed.
        std::filesystem::permissions(Native("bin/prog"), std::filesystem::perms::owner_all);
        ProgramEntry[6].Path = Module("bin/prog");
        Main->picShape(1).SetPictureFrom(Main->skin(0));
        Main->Window->Show();
        CurrentShape = 0;
        ToggleSound = 0;
        // Opens the panel from its closed shape so each test starts with CurrentShape 1.
        ToggleShape();
    }
    void TearDown() override {
        // The window goes before the daemon it plays through.
        window_.reset();
        pulse_.Stop();
        TempTreeTest::TearDown();
    }

    // What a click plays, and how long it held its caller.
    Heard ClickButton(int index, double& seconds) {
        // Recording starts before the click so all of it is captured, and the time measured is how
        // long ButtonClick held its caller.
        EXPECT_TRUE(recorder_.Start(daemon_.Server(), Native("monitor.raw")));
        const auto start = std::chrono::steady_clock::now();
        ButtonClick(index);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return MonitorRecorder::Find(recorder_.Stop());
    }

    PulseSession pulse_;
    PulseDaemon& daemon_ = pulse_.Daemon();
    MonitorRecorder& recorder_ = pulse_.Recorder();
    std::unique_ptr<MainWindow> window_;
    int ended_ = 0;
};

TEST_F(LaunchSoundTest, ClicksThatActPlaySoundOneToItsEndAndAMissingProgramIsSilent) {
    WriteFile("Sounds/VelorinMenu1.wav", SquareWaveFile(0.4));
    double seconds = 0;
    EXPECT_FALSE(ClickButton(5, seconds).any) << "program 5 is not installed";
    EXPECT_EQ(CurrentShape, 1);

    const Heard launched = ClickButton(6, seconds);
    ASSERT_TRUE(launched.any);
    // Allows 0.05 seconds so that timing jitter does not fail a click that waited for the whole
    // sound.
    EXPECT_GE(seconds, launched.Span() - 0.05) << "played to its end before the launch";
    EXPECT_EQ(CurrentShape, 0);

    EXPECT_TRUE(ClickButton(0, seconds).any);
    EXPECT_EQ(ended_, 1);
}

TEST_F(LaunchSoundTest, TheCloseAfterALaunchIsSilentAndTheNextToggleIsHeard) {
    WriteFile("Sounds/VelorinMenu3.wav", SquareWaveFile(0.3));
    double seconds = 0;
    // Only sound 3 exists, so the launch plays nothing and its close makes no sound.
    EXPECT_FALSE(ClickButton(6, seconds).any);
    EXPECT_EQ(CurrentShape, 0);
    ASSERT_TRUE(recorder_.Start(daemon_.Server(), Native("monitor.raw")));
    // Clicking the closed emblem toggles the shape, which plays sound 3.
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    EXPECT_TRUE(MonitorRecorder::Find(recorder_.Stop()).any);
}

}  // namespace
