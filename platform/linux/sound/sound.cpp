// sndPlaySoundA over libsndfile and libpulse, both opened when the first sound plays. The simple
// libpulse API has no time-outs, so the stream runs on a libpulse main loop that this function
// drives itself, with a deadline on every wait: a sound server that stops answering costs at most
// the sound's length and a short margin, never a hung menu.
#include "platform/sound.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/file_io.h"
#include "platform/linux/sound/sound_libraries.h"

namespace platform {

namespace {

using sound::SoundLibraries;
using Clock = std::chrono::steady_clock;

// Connecting and creating the stream take milliseconds on a live server.
constexpr auto kSetupBound = std::chrono::milliseconds(1000);
// Allowed beyond the length of what the server has taken so far: the data it buffers, the
// drain, and a loaded machine.
constexpr auto kPlayMargin = std::chrono::milliseconds(1000);
// A menu sound is feedback of a moment: whatever a file's header claims, no sound holds the
// window longer than this, and rates below the lowest a wave file is ever recorded at (the
// 1 Hz of a hostile header makes one second of a frame) are refused as broken.
constexpr std::uint32_t kMaxSoundSeconds = 5;
constexpr int kMinSampleRate = 1000;
// The server's buffer for the stream. The whole file is at hand, so a fuller buffer does not
// delay the start of the sound, and it rides out a busy moment without a gap.
constexpr pa_usec_t kBufferLength = 250 * 1000;

// libsndfile reads through InputFile, which opens nothing but regular files: a FIFO or a
// device planted under a sound's name cannot block the menu.
sf_count_t VioLength(void* user) {
    return static_cast<sf_count_t>(static_cast<InputFile*>(user)->Size());
}

sf_count_t VioTell(void* user) {
    return static_cast<sf_count_t>(static_cast<InputFile*>(user)->Position());
}

sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<InputFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<sf_count_t>(file->Position());
    } else if (whence == SEEK_END) {
        base = static_cast<sf_count_t>(file->Size());
    }
    // Offsets come from the file's own chunk sizes: keep a hostile one from overflowing.
    if (offset > std::numeric_limits<sf_count_t>::max() - base) {
        return -1;
    }
    const sf_count_t target = base + offset;
    if (target < 0 || !file->Seek(static_cast<std::uint64_t>(target))) {
        return -1;
    }
    return target;
}

sf_count_t VioRead(void* buffer, sf_count_t count, void* user) {
    if (count <= 0) {
        return 0;
    }
    return static_cast<sf_count_t>(
        static_cast<InputFile*>(user)->Read(buffer, static_cast<std::size_t>(count)));
}

// The decoded sound file.
class Decoder {
  public:
    explicit Decoder(const SoundLibraries& lib) : lib_(lib) {}
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    ~Decoder() {
        if (sound_ != nullptr) {
            lib_.sf_close(sound_);
        }
    }

    // False for a missing, unreadable or undecodable file, and for one that the sound
    // server could not take (no frames, an impossible rate or channel count).
    bool Open(const char* path) {
        if (!file_.Open(path)) {
            return false;
        }
        SF_VIRTUAL_IO io{};
        io.get_filelen = VioLength;
        io.seek = VioSeek;
        io.read = VioRead;
        io.tell = VioTell;
        sound_ = lib_.sf_open_virtual(&io, SFM_READ, &info_, &file_);
        if (sound_ == nullptr || info_.frames <= 0 || info_.channels <= 0 ||
            info_.channels > static_cast<int>(PA_CHANNELS_MAX) ||
            info_.samplerate < kMinSampleRate) {
            return false;
        }
        framesLeft_ = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(info_.frames),
            std::uint64_t{kMaxSoundSeconds} * static_cast<std::uint64_t>(info_.samplerate));
        spec_.format = PA_SAMPLE_FLOAT32NE;
        spec_.channels = static_cast<std::uint8_t>(info_.channels);
        spec_.rate = static_cast<std::uint32_t>(info_.samplerate);
        return lib_.pa_sample_spec_valid(&spec_) != 0 &&
               lib_.pa_channel_map_init_extend(&map_, spec_.channels, PA_CHANNEL_MAP_WAVEEX) !=
                   nullptr;
    }

    const pa_sample_spec& Spec() const { return spec_; }
    const pa_channel_map& Map() const { return map_; }
    std::size_t FrameBytes() const { return lib_.pa_frame_size(&spec_); }

    // Up to `frames` frames into the buffer; 0 at the end, at the length limit or on a
    // decoding error.
    std::size_t Read(float* buffer, std::size_t frames) {
        frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, framesLeft_));
        if (frames == 0) {
            return 0;
        }
        const sf_count_t got = lib_.sf_readf_float(sound_, buffer, static_cast<sf_count_t>(frames));
        if (got <= 0) {
            return 0;
        }
        framesLeft_ -= static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }

  private:
    const SoundLibraries& lib_;
    InputFile file_;
    SNDFILE* sound_ = nullptr;
    SF_INFO info_{};
    std::uint64_t framesLeft_ = 0;
    pa_sample_spec spec_{};
    pa_channel_map map_{};
};

// One playback: the main loop, the connection and the stream, all freed on destruction.
class Player {
  public:
    Player(const SoundLibraries& lib, Decoder& decoder) : lib_(lib), decoder_(decoder) {}

    ~Player() {
        if (stream_ != nullptr) {
            lib_.pa_stream_set_state_callback(stream_, nullptr, nullptr);
            lib_.pa_stream_set_write_callback(stream_, nullptr, nullptr);
            lib_.pa_stream_disconnect(stream_);
            lib_.pa_stream_unref(stream_);
        }
        if (context_ != nullptr) {
            lib_.pa_context_set_state_callback(context_, nullptr, nullptr);
            lib_.pa_context_disconnect(context_);
            lib_.pa_context_unref(context_);
        }
        if (loop_ != nullptr) {
            lib_.pa_mainloop_free(loop_);
        }
    }

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // True when the whole sound was handed to the server and it reported it played.
    bool Play() {
        const auto started = Clock::now();
        loop_ = lib_.pa_mainloop_new();
        if (loop_ == nullptr) {
            return false;
        }
        pa_proplist* props = lib_.pa_proplist_new();
        lib_.pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "VelorinMenu");
        lib_.pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
        context_ = lib_.pa_context_new_with_proplist(lib_.pa_mainloop_get_api(loop_), "VelorinMenu",
                                                     props);
        lib_.pa_proplist_free(props);
        if (context_ == nullptr) {
            return false;
        }
        lib_.pa_context_set_state_callback(context_, OnContextState, this);
        // Never start a sound server of our own: no server means silence.
        if (lib_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return false;
        }
        while (state_ != State::Played && state_ != State::Failed) {
            const auto deadline = Deadline(started);
            const auto now = Clock::now();
            if (now >= deadline) {
                return false;
            }
            // At most a second a wait, so the deadline is looked at again as it moves.
            const auto wait = std::min<std::chrono::microseconds::rep>(
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count() + 1,
                1000 * 1000);
            if (lib_.pa_mainloop_prepare(loop_, static_cast<int>(wait)) < 0 ||
                lib_.pa_mainloop_poll(loop_) < 0 || lib_.pa_mainloop_dispatch(loop_) < 0) {
                return false;
            }
        }
        return state_ == State::Played && framesWritten_ > 0;
    }

  private:
    enum class State { Setup, Playing, Draining, Played, Failed };

    // Until the stream runs, the setup bound; then the length of what the server has taken,
    // counted from when the stream started, plus the margin.
    Clock::time_point Deadline(Clock::time_point started) const {
        if (state_ == State::Setup) {
            return started + kSetupBound;
        }
        const auto written = std::chrono::microseconds(static_cast<std::int64_t>(
            static_cast<double>(framesWritten_) * 1e6 / static_cast<double>(decoder_.Spec().rate)));
        return playStart_ + written + kPlayMargin;
    }

    static void OnContextState(pa_context* context, void* user) {
        auto* self = static_cast<Player*>(user);
        switch (self->lib_.pa_context_get_state(context)) {
            case PA_CONTEXT_READY:
                self->StartStream();
                break;
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                self->state_ = State::Failed;
                break;
            default:
                break;
        }
    }

    void StartStream() {
        pa_proplist* props = lib_.pa_proplist_new();
        lib_.pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
        stream_ = lib_.pa_stream_new_with_proplist(context_, "VelorinMenu sound", &decoder_.Spec(),
                                                   &decoder_.Map(), props);
        lib_.pa_proplist_free(props);
        if (stream_ == nullptr) {
            state_ = State::Failed;
            return;
        }
        lib_.pa_stream_set_state_callback(stream_, OnStreamState, this);
        lib_.pa_stream_set_write_callback(stream_, OnWritable, this);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength =
            static_cast<std::uint32_t>(lib_.pa_usec_to_bytes(kBufferLength, &decoder_.Spec()));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        if (lib_.pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr,
                                            nullptr) < 0) {
            state_ = State::Failed;
        }
    }

    static void OnStreamState(pa_stream* stream, void* user) {
        auto* self = static_cast<Player*>(user);
        switch (self->lib_.pa_stream_get_state(stream)) {
            case PA_STREAM_READY:
                if (self->state_ == State::Setup) {
                    self->state_ = State::Playing;
                    self->playStart_ = Clock::now();
                }
                break;
            case PA_STREAM_FAILED:
            case PA_STREAM_TERMINATED:
                self->state_ = State::Failed;
                break;
            default:
                break;
        }
    }

    static void OnWritable(pa_stream*, std::size_t bytes, void* user) {
        static_cast<Player*>(user)->Feed(bytes);
    }

    // Hands the server as much of the sound as it asks for; at the end, drains.
    void Feed(std::size_t bytes) {
        if (state_ == State::Setup) {
            // The server may ask for data before the ready state is seen.
            state_ = State::Playing;
            playStart_ = Clock::now();
        }
        if (state_ != State::Playing) {
            return;
        }
        const std::size_t frameBytes = decoder_.FrameBytes();
        bool atEnd = false;
        while (bytes >= frameBytes) {
            void* data = nullptr;
            std::size_t size = bytes;
            if (lib_.pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) {
                state_ = State::Failed;
                return;
            }
            const std::size_t frames = std::min(size, bytes) / frameBytes;
            if (frames == 0) {
                // Less room than one frame: wait for the server to ask again.
                lib_.pa_stream_cancel_write(stream_);
                return;
            }
            const std::size_t got = decoder_.Read(static_cast<float*>(data), frames);
            if (got == 0) {
                lib_.pa_stream_cancel_write(stream_);
                atEnd = true;
                break;
            }
            if (lib_.pa_stream_write(stream_, data, got * frameBytes, nullptr, 0,
                                     PA_SEEK_RELATIVE) < 0) {
                state_ = State::Failed;
                return;
            }
            framesWritten_ += got;
            bytes -= got * frameBytes;
            if (got < frames) {
                atEnd = true;
                break;
            }
        }
        if (!atEnd) {
            return;
        }
        state_ = State::Draining;
        lib_.pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_operation* drain = lib_.pa_stream_drain(stream_, OnDrained, this);
        if (drain == nullptr) {
            state_ = State::Failed;
            return;
        }
        lib_.pa_operation_unref(drain);
    }

    static void OnDrained(pa_stream*, int success, void* user) {
        auto* self = static_cast<Player*>(user);
        if (self->state_ == State::Draining) {
            self->state_ = success ? State::Played : State::Failed;
        }
    }

    const SoundLibraries& lib_;
    Decoder& decoder_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    State state_ = State::Setup;
    Clock::time_point playStart_{};
    std::uint64_t framesWritten_ = 0;
};

}  // namespace

int sndPlaySoundA(const char* file, DWORD /*flags*/) {
    // Every call plays synchronously and has no fallback sound, so the flags change nothing.
    if (file == nullptr || *file == '\0') {
        return 0;
    }
    // Missing sound libraries are silence, like a missing sound server.
    const SoundLibraries* lib = sound::Libraries();
    if (lib == nullptr) {
        return 0;
    }
    Decoder decoder(*lib);
    if (!decoder.Open(file)) {
        return 0;
    }
    Player player(*lib, decoder);
    return player.Play() ? 1 : 0;
}

}  // namespace platform
