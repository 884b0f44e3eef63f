// Sounds through a real PulseAudio daemon with a null sink: a recording of the sink's monitor
// shows what was really played, and the clock shows how long each call held its caller.
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/program_values.h"
#include "app/settings.h"
#include "platform/linux/sound/sound_libraries.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "tests/support/pulse_session.h"
#include "tests/support/temp_tree.h"
#include "window/sounds.h"

namespace {

using namespace std::chrono_literals;

// Every call in these tests uses the same flags, so a test differs only in the file and the
// server; SND_SYNC is what lets the elapsed time show how long a call held its caller.
constexpr platform::DWORD kFlags = platform::SND_SYNC | platform::SND_NODEFAULT;

// What "at once" allows: no server is contacted and no audio is waited for.
constexpr double kAtOnce = 0.2;

template <class F>
double SecondsOf(F&& f) {
    // The steady clock does not jump with wall-clock changes, so the difference is a true duration
    // in seconds.
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A steady 440 Hz tone at half scale, so every part of it is heard on the monitor.
void WriteTone(const std::string& path, double seconds, int format, int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Frames are seconds times rate truncated, e.g. 0.4 s at 44100 Hz gives 17640; samples are
    // interleaved with the same value in every channel.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<double> data(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            data[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate);
        }
    }
    // libsndfile converts the doubles to whatever sample format was asked for, including unsigned
    // 8-bit, float and IMA ADPCM.
    EXPECT_EQ(sf_writef_double(file, data.data(), static_cast<sf_count_t>(frames)),
              static_cast<sf_count_t>(frames));
    sf_close(file);
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // Low byte first: PutLe(out, 0x4000, 2) appends 0x00 then 0x40.
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A PCM wave file made by hand, so that its header can say anything; `declaredData` is what
// the data chunk claims to hold, `data` what really follows.
std::string HandMadeWave(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                         std::uint32_t declaredData, const std::string& data) {
    std::string out = "RIFF";
    // 36 covers "WAVE", the 8-byte fmt chunk header with its 16 bytes, and the 8-byte data chunk
    // header, so a true file of N data bytes has N + 36 here.
    PutLe(out, 36 + declaredData, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    // Byte rate and block align follow from the arguments, e.g. 44100 Hz mono 16-bit gives 88200
    // and 2; nothing checks them against declaredData or data.
    PutLe(out, rate * channels * bits / 8, 4);
    PutLe(out, channels * bits / 8, 2);
    PutLe(out, bits, 2);
    out += "data";
    PutLe(out, declaredData, 4);
    return out + data;
}

// 16-bit mono samples of a loud square wave.
std::string SquareWave(double seconds, int rate) {
    std::string out;
    const int frames = static_cast<int>(seconds * rate);
    for (int i = 0; i < frames; ++i) {
        // The value flips every 50 samples, a period of 100, between 0x4000 (16384) and 0xC000,
        // which read as int16 is -16384.
        PutLe(out, (i / 50) % 2 ? 0x4000u : 0xC000u, 2);
    }
    return out;
}

class SoundTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        // Native("run") is handed to the session as the daemon's runtime folder; a failed start
        // stops the test before any sound is played.
        ASSERT_TRUE(pulse_.Start(Native("run"))) << "pulseaudio did not start";
    }

    void TearDown() override {
        pulse_.Stop();
        TempTreeTest::TearDown();
    }

    // Each recording truncates monitor.raw, so a second recording in one test starts empty.
    void StartRecording() { ASSERT_TRUE(recorder_.Start(daemon_.Server(), Native("monitor.raw"))); }
    // Uses Find's default threshold of 500.
    Heard StopRecording() { return MonitorRecorder::Find(recorder_.Stop()); }

    int Play(const std::string& relative) {
        return platform::sndPlaySoundA(Module(relative).c_str(), kFlags);
    }

    PulseSession pulse_;
    // These references are initialised from pulse_, so pulse_ must stay declared before them.
    PulseDaemon& daemon_ = pulse_.Daemon();
    MonitorRecorder& recorder_ = pulse_.Recorder();
};

struct FormatCase {
    const char* name;
    int format;
    int rate;
    int channels;
    double seconds;
};

// Four containers and sample formats, each with its own length, show that the call plays to the
// end of whatever format it is given.
TEST_F(SoundTest, PlaysEveryWaveFormToItsEndAndHoldsTheCallerMeanwhile) {
    const FormatCase cases[] = {
        {"16-bit mono 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.40},
        {"8-bit stereo 22.05 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 2, 0.30},
        {"float mono 48 kHz", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 0.25},
        {"IMA ADPCM 8 kHz", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 1, 0.35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTone(Native("tone.wav"), c.seconds, c.format, c.rate, c.channels);
        StartRecording();
        int result = 0;
        const double took = SecondsOf([&] { result = Play("tone.wav"); });
        const Heard heard = StopRecording();

        EXPECT_NE(result, 0);
        // The caller is held for nearly the whole sound, less 60 ms, and not more than 0.7 s
        // beyond it; the heard span must match the length within 40 ms.
        EXPECT_GE(took, c.seconds - 0.06);
        EXPECT_LT(took, c.seconds + 0.7);
        ASSERT_TRUE(heard.any);
        EXPECT_NEAR(heard.Span(), c.seconds, 0.04);
    }
}

TEST_F(SoundTest, FileShorterThanItsHeaderSaysPlaysWhatItHolds) {
    // The header claims ten seconds; 0.3 s of samples follow.
    WriteFile("cut.wav", HandMadeWave(1, 44100, 16, 10 * 44100 * 2, SquareWave(0.3, 44100)));
    StartRecording();
    int result = 0;
    const double took = SecondsOf([&] { result = Play("cut.wav"); });
    const Heard heard = StopRecording();

    EXPECT_NE(result, 0);
    // Under a second shows the call did not wait for the ten seconds the header claims.
    EXPECT_LT(took, 1.0);
    ASSERT_TRUE(heard.any);
    EXPECT_NEAR(heard.Span(), 0.3, 0.04);
}

TEST_F(SoundTest, NoSoundHoldsTheCallerLongerThanFiveSeconds) {
    // Eight seconds of real sound, at the lowest rate wave files use.
    WriteTone(Native("long.wav"), 8.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1);
    StartRecording();
    int result = 0;
    const double took = SecondsOf([&] { result = Play("long.wav"); });
    const Heard heard = StopRecording();
    EXPECT_NE(result, 0);
    // An 8 s sound holds the caller about 5 s and is heard for 5 s, so playback itself stops at
    // the bound, not just the wait.
    EXPECT_GE(took, 5.0 - 0.06);
    EXPECT_LT(took, 5.0 + 0.7);
    ASSERT_TRUE(heard.any);
    EXPECT_NEAR(heard.Span(), 5.0, 0.04);
}

TEST_F(SoundTest, UnplayableFilesAreSilentAndImmediate) {
    MakeDirs("Sounds");
    WriteFile("Sounds/empty.wav", "");
    WriteFile("Sounds/text.wav", "this is no sound\r\n");
    // The first 20 bytes end right after the fmt chunk's size field, before any format fields.
    WriteFile("Sounds/header-only.wav", HandMadeWave(1, 44100, 16, 0, "").substr(0, 20));
    WriteFile("Sounds/no-frames.wav", HandMadeWave(1, 44100, 16, 0, ""));
    // 200 channels of 800 frames at 8000 Hz: 320000 bytes, matching what the header declares.
    WriteFile("Sounds/200-channels.wav",
              HandMadeWave(200, 8000, 16, 200 * 2 * 800, std::string(200 * 2 * 800, '\x40')));
    // SquareWave(0.1, 2000000) gives 200000 samples, the 400000 bytes the header declares.
    WriteFile("Sounds/4-MHz.wav", HandMadeWave(1, 4000000, 16, 400000, SquareWave(0.1, 2000000)));
    WriteFile("Sounds/zero-rate.wav", HandMadeWave(1, 0, 16, 20000, SquareWave(0.5, 20000)));
    // Headers whose rate stretches a few samples over minutes or an hour.
    WriteFile("Sounds/1-Hz.wav", HandMadeWave(1, 1, 16, 3600 * 2, SquareWave(3600, 1)));
    // 999 * 60 samples, a minute of sound at the declared rate.
    WriteFile("Sounds/999-Hz.wav", HandMadeWave(1, 999, 16, 999 * 60 * 2, SquareWave(60, 999)));
    MakeDirs("Sounds/folder.wav");
    // A FIFO with no writer would block an ordinary open for reading, so the time bound shows the
    // call does not wait on it.
    ASSERT_EQ(mkfifo(Native("Sounds/fifo.wav").c_str(), 0600), 0);

    const char* const files[] = {
        "Sounds/missing.wav",      "Missing folder/VelorinMenu1.wav",
        "Sounds/empty.wav",        "Sounds/text.wav",
        "Sounds/header-only.wav",  "Sounds/no-frames.wav",
        "Sounds/200-channels.wav", "Sounds/4-MHz.wav",
        "Sounds/zero-rate.wav",    "Sounds/1-Hz.wav",
        "Sounds/999-Hz.wav",       "Sounds/folder.wav",
        "Sounds/fifo.wav",
    };
    StartRecording();
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // Starting at 1 makes the check fail unless the call itself returned 0.
        int result = 1;
        EXPECT_LT(SecondsOf([&] { result = Play(file); }), kAtOnce);
        EXPECT_EQ(result, 0);
    }
    // A null name and an empty name must also return 0; one recording spans every call, so
    // anything heard from any of them fails the final check.
    EXPECT_EQ(platform::sndPlaySoundA(nullptr, kFlags), 0);
    EXPECT_EQ(platform::sndPlaySoundA("", kFlags), 0);
    EXPECT_FALSE(StopRecording().any);
}

TEST_F(SoundTest, NoServerMeansImmediateSilence) {
    WriteTone(Native("tone.wav"), 0.4, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1);
    // A socket nobody ever listened on, then the socket of a daemon that has ended.
    const std::string servers[] = {"unix:" + Native("run/nobody/native"), daemon_.Server()};
    daemon_.Stop();
    for (const auto& server : servers) {
        SCOPED_TRACE(server);
        // PULSE_SERVER is read by the PulseAudio client library and points each call at the
        // address under test.
        setenv("PULSE_SERVER", server.c_str(), 1);
        int result = 1;
        EXPECT_LT(SecondsOf([&] { result = Play("tone.wav"); }), kAtOnce);
        EXPECT_EQ(result, 0);
    }
}

// Makes the named sound libraries missing for as long as it lives.
class MissingLibraries {
  public:
    // Sets the names the sound code loads libraries by; the destructor restores kSndfileName and
    // kPulseName.
    MissingLibraries(const std::string& sndfile, const std::string& pulse) {
        platform::sound::SetLibraryNames(sndfile, pulse);
    }
    ~MissingLibraries() {
        platform::sound::SetLibraryNames(platform::sound::kSndfileName,
                                         platform::sound::kPulseName);
    }
};

TEST_F(SoundTest, MissingSoundLibrariesMeanImmediateSilence) {
    WriteTone(Native("tone.wav"), 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1);
    const std::string missing = "libvm-no-such-library.so.0";
    const std::string present[] = {platform::sound::kSndfileName, platform::sound::kPulseName};
    StartRecording();
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(present[which]);
        // which 0 hides libsndfile and which 1 hides the PulseAudio library; gone dies at the end
        // of each round, so the names are restored before the other one is hidden.
        MissingLibraries gone(which == 0 ? missing : present[0], which == 1 ? missing : present[1]);
        for (int call = 0; call < 2; ++call) {  // and again, once the failure is known
            int result = 1;
            EXPECT_LT(SecondsOf([&] { result = Play("tone.wav"); }), kAtOnce);
            EXPECT_EQ(result, 0);
        }
    }
    EXPECT_FALSE(StopRecording().any);
    // Found again, the same file is heard.
    StartRecording();
    // After both rounds the real names are back, and the same file plays and is heard.
    EXPECT_EQ(Play("tone.wav"), 1);
    EXPECT_TRUE(StopRecording().any);
}

TEST_F(SoundTest, ServerFrozenBeforeTheCallCostsOnlyTheSetupBound) {
    WriteTone(Native("tone.wav"), 0.4, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1);
    // SIGSTOP leaves the socket in place but no answer comes from it.
    daemon_.Freeze();
    int result = 1;
    const double took = SecondsOf([&] { result = Play("tone.wav"); });
    // Thawed at once so the rest of the test and TearDown meet a running daemon.
    daemon_.Thaw();
    EXPECT_EQ(result, 0);
    // Setting up is given one second.
    EXPECT_LT(took, 1.5);
}

TEST_F(SoundTest, ServerFrozenWhilePlayingReleasesTheCallerSoonAfter) {
    constexpr double kLength = 5.0;
    WriteTone(Native("long.wav"), kLength, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1);
    // The freeze lands 300 ms into a 5 s sound, while Play holds the caller.
    std::thread freezer([&] {
        std::this_thread::sleep_for(300ms);
        daemon_.Freeze();
    });
    int result = 1;
    const double took = SecondsOf([&] { result = Play("long.wav"); });
    // Joined before Thaw, so the thaw can never come before the freeze.
    freezer.join();
    daemon_.Thaw();
    EXPECT_EQ(result, 0);
    // Frozen at 0.3 s, the caller is free about a second and a half later, long before the
    // 5 s sound would have ended.
    EXPECT_LT(took, 2.5);
}

class MenuSoundTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        MakeDirs("Program/Sounds");
        // SoundsFolder is the global the menu sounds are looked up in; here it points into the
        // temporary tree.
        SoundsFolder = Module("Program/Sounds");
    }
};

TEST_F(MenuSoundTest, PlaysTheNumberedFileOfTheSoundsFolder) {
    WriteTone(Native("Program/Sounds/VelorinMenu3.wav"), 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
              44100, 1);
    // Neither a leading zero nor another case names sound 1 or 2.
    WriteTone(Native("Program/Sounds/VelorinMenu01.wav"), 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
              44100, 1);
    WriteTone(Native("Program/Sounds/velorinmenu2.wav"), 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
              44100, 1);
    // PlaySnds must be on by default, or the silence checked below would prove nothing.
    ASSERT_TRUE(Settings.PlaySnds);

    StartRecording();
    // VelorinMenu01.wav and velorinmenu2.wav exist, but sounds 1 and 2 are not found, so each call
    // returns at once and nothing is heard.
    EXPECT_LT(SecondsOf([] { PlayMenuSound(1); }), kAtOnce);
    EXPECT_LT(SecondsOf([] { PlayMenuSound(2); }), kAtOnce);
    EXPECT_FALSE(StopRecording().any);

    StartRecording();
    const double took = SecondsOf([] { PlayMenuSound(3); });
    const Heard heard = StopRecording();
    // 0.24 is the 0.3 s length less the 60 ms allowed elsewhere.
    EXPECT_GE(took, 0.24);
    ASSERT_TRUE(heard.any);
    EXPECT_NEAR(heard.Span(), 0.3, 0.04);
}

TEST_F(MenuSoundTest, SoundsSwitchedOffPlayNothing) {
    WriteTone(Native("Program/Sounds/VelorinMenu3.wav"), 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
              44100, 1);
    // With PlaySnds off even sound 3, whose file exists, returns at once without being heard.
    Settings.PlaySnds = false;
    StartRecording();
    for (std::int16_t n : {1, 2, 3}) {
        EXPECT_LT(SecondsOf([n] { PlayMenuSound(n); }), kAtOnce) << n;
    }
    EXPECT_FALSE(StopRecording().any);
}

TEST_F(MenuSoundTest, ShippedSoundsAreShortAndHeard) {
    SoundsFolder = platform::ToModulePath(VM_RUNTIME_DIR "/Sounds");
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // Joined with a backslash, as the program's own paths are written.
        const std::string file = SoundsFolder + "\\VelorinMenu" + std::to_string(n) + ".wav";
        StartRecording();
        int result = 0;
        const double took =
            SecondsOf([&] { result = platform::sndPlaySoundA(file.c_str(), kFlags); });
        const Heard heard = StopRecording();
        EXPECT_NE(result, 0);
        // Shipped sounds must hold the caller under 0.8 s and sound for between 20 and 450 ms.
        EXPECT_LT(took, 0.5 + 0.3);
        ASSERT_TRUE(heard.any);
        EXPECT_GT(heard.Span(), 0.02);
        EXPECT_LT(heard.Span(), 0.45);
    }
}

}  // namespace
