// The toggle's sound through a real PulseAudio daemon with a null sink: opening and closing
// are heard to their end, the start-up toggle and a toggle after a launch are silent; without
// the sound libraries the menu works in silence.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/linux/sound/sound_libraries.h"
#include "tests/support/pulse_session.h"
#include "tests/support/temp_tree.h"
#include "tests/window/offscreen_app.h"
#include "window/placement.h"
#include "window/window_state.h"

namespace {

class ToggleSoundTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_TRUE(pulse_.Start(Native("run"))) << "pulseaudio did not start";
        window_ = std::make_unique<MainWindow>(OffscreenApplication());
    }
    void TearDown() override {
        window_.reset();
        pulse_.Stop();
        TempTreeTest::TearDown();
    }

    // What a press plays, and how long it held its caller.
    Heard Press(double& seconds) {
        EXPECT_TRUE(recorder_.Start(daemon_.Server(), Native("monitor.raw")));
        const auto start = std::chrono::steady_clock::now();
        ShapeMouseDown(CurrentShape, platform::LeftButton, 0, 0, 0);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return MonitorRecorder::Find(recorder_.Stop());
    }

    PulseSession pulse_;
    PulseDaemon& daemon_ = pulse_.Daemon();
    MonitorRecorder& recorder_ = pulse_.Recorder();
    std::unique_ptr<MainWindow> window_;
};

TEST_F(ToggleSoundTest, OpeningAndClosingAreHeardButNotTheStartUpToggleNorAfterALaunch) {
    ASSERT_TRUE(recorder_.Start(daemon_.Server(), Native("monitor.raw")));
    ASSERT_TRUE(MainLoad());  // the shipped sounds beside the executable
    EXPECT_FALSE(MonitorRecorder::Find(recorder_.Stop()).any);
    ASSERT_EQ(CurrentShape, 0);

    double seconds = 0;
    const Heard opened = Press(seconds);
    EXPECT_EQ(CurrentShape, 1);
    ASSERT_TRUE(opened.any);
    // Played to its end before the press returned.
    EXPECT_GE(seconds, opened.Span() - 0.05);

    const Heard closed = Press(seconds);
    EXPECT_EQ(CurrentShape, 0);
    EXPECT_TRUE(closed.any);

    // A launcher closes the panel silently; the toggle after it sounds again.
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    ToggleSound = 0;
    EXPECT_FALSE(Press(seconds).any);
    EXPECT_TRUE(Press(seconds).any);

    // With sounds off nothing is heard and nothing waits.
    Settings.PlaySnds = false;
    EXPECT_FALSE(Press(seconds).any);
    EXPECT_LT(seconds, 0.2);
}

TEST_F(ToggleSoundTest, WithoutTheSoundLibrariesTheMenuOpensAndClosesInSilence) {
    platform::sound::SetLibraryNames("libvm-no-such-sndfile.so.1", "libvm-no-such-pulse.so.0");
    ASSERT_TRUE(MainLoad());
    double seconds = 0;
    const Heard opened = Press(seconds);
    EXPECT_EQ(CurrentShape, 1);
    EXPECT_FALSE(opened.any);
    EXPECT_LT(seconds, 0.2);
    const Heard closed = Press(seconds);
    EXPECT_EQ(CurrentShape, 0);
    EXPECT_FALSE(closed.any);
    // Found again, the same press is heard: the silence above was the libraries' absence.
    platform::sound::SetLibraryNames(platform::sound::kSndfileName, platform::sound::kPulseName);
    EXPECT_TRUE(Press(seconds).any);
}

}  // namespace
