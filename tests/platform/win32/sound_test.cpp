// PlaySoundW through Wine's sound driver to the PulseAudio daemon of the outside services (its
// null sink plays in real time): a wave plays to its end before the call returns, and what
// cannot be played is silence at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sound.h"
#include "platform/win32/wide_text.h"
#include "tests/platform/win32/own_folder.h"

// Without the multimedia part, whose macros are the platform layer's names.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace fs = std::filesystem;

namespace {

constexpr platform::DWORD kFlags = platform::SND_SYNC | platform::SND_NODEFAULT;

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A mono 16-bit PCM wave of a 440 Hz tone; the header may claim another rate.
std::string Tone(double seconds, std::uint32_t claimedRate = 22050) {
    constexpr std::uint32_t kRate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::string wave = "RIFF";
    PutLittle(wave, 36 + frames * 2, 4);
    wave += "WAVEfmt ";
    PutLittle(wave, 16, 4);
    PutLittle(wave, 1, 2);  // PCM
    PutLittle(wave, 1, 2);  // mono
    PutLittle(wave, claimedRate, 4);
    PutLittle(wave, claimedRate * 2, 4);
    PutLittle(wave, 2, 2);
    PutLittle(wave, 16, 2);
    wave += "data";
    PutLittle(wave, frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double s = std::sin(2 * 3.14159265358979 * 440 * i / kRate);
        PutLittle(wave, static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 16000)), 2);
    }
    return wave;
}

class SoundCalls : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = FreshFolder("sound"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path Write(const std::wstring& name, const std::string& bytes) {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return folder_ / name;
    }
    // The call's result and how long it held the caller.
    static std::pair<int, double> Play(const fs::path& file) {
        const auto start = std::chrono::steady_clock::now();
        const int result =
            platform::sndPlaySoundA(platform::win32::Narrow(file.wstring()).c_str(), kFlags);
        return {result,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    }
    fs::path folder_;
};

}  // namespace

TEST_F(SoundCalls, AWavePlaysToItsEndBeforeTheCallReturns) {
    // winmm loads at the first sound, not at the program's start.
    EXPECT_EQ(GetModuleHandleW(L"winmm.dll"), nullptr);
    for (const wchar_t* name : {L"tone.wav", L"t\u00f6ne \u65e5\u672c.wav"}) {
        SCOPED_TRACE(platform::win32::Narrow(name));
        const auto [result, seconds] = Play(Write(name, Tone(0.6)));
        EXPECT_NE(result, 0);
        // Held while it played: a null sink takes sound in real time.
        EXPECT_GE(seconds, 0.5);
        EXPECT_LT(seconds, 5.0);
    }
    EXPECT_NE(GetModuleHandleW(L"winmm.dll"), nullptr);
}

TEST_F(SoundCalls, WhatCannotBePlayedIsSilenceAtOnce) {
    const fs::path cases[] = {
        folder_ / L"missing.wav",
        folder_,
        Write(L"broken.wav", "RIFF\x10\0\0\0WAVEjunkjunk"),
        Write(L"empty.wav", ""),
        // A rate no wave is recorded at: one second a frame.
        Write(L"slow.wav", Tone(0.1, 1)),
    };
    for (const fs::path& file : cases) {
        SCOPED_TRACE(platform::win32::Narrow(file.wstring()));
        const auto [result, seconds] = Play(file);
        EXPECT_EQ(result, 0);
        EXPECT_LT(seconds, 0.5);
    }
    EXPECT_EQ(platform::sndPlaySoundA("", kFlags), 0);
    EXPECT_EQ(platform::sndPlaySoundA(nullptr, kFlags), 0);
}

TEST_F(SoundCalls, ALongSoundIsCutAfterFiveSeconds) {
    const auto [result, seconds] = Play(Write(L"long.wav", Tone(12)));
    EXPECT_NE(result, 0);
    EXPECT_GE(seconds, 4.5);
    EXPECT_LT(seconds, 8.0);
}
