// The sound libraries, opened by name when the first sound plays, so that a menu that plays no
// sound never loads them and a machine without them keeps a silent but working menu. The
// headers give the types and prototypes only: nothing here is linked against the libraries.
#pragma once
#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include <string>

namespace platform::sound {

#define VM_SOUND_FUNCTION(name) decltype(&::name) name = nullptr

// The functions the player calls, each found in its library.
struct SoundLibraries {
    VM_SOUND_FUNCTION(sf_open_virtual);
    VM_SOUND_FUNCTION(sf_readf_float);
    VM_SOUND_FUNCTION(sf_close);

    VM_SOUND_FUNCTION(pa_sample_spec_valid);
    VM_SOUND_FUNCTION(pa_channel_map_init_extend);
    VM_SOUND_FUNCTION(pa_frame_size);
    VM_SOUND_FUNCTION(pa_usec_to_bytes);
    VM_SOUND_FUNCTION(pa_mainloop_new);
    VM_SOUND_FUNCTION(pa_mainloop_free);
    VM_SOUND_FUNCTION(pa_mainloop_get_api);
    VM_SOUND_FUNCTION(pa_mainloop_prepare);
    VM_SOUND_FUNCTION(pa_mainloop_poll);
    VM_SOUND_FUNCTION(pa_mainloop_dispatch);
    VM_SOUND_FUNCTION(pa_proplist_new);
    VM_SOUND_FUNCTION(pa_proplist_sets);
    VM_SOUND_FUNCTION(pa_proplist_free);
    VM_SOUND_FUNCTION(pa_context_new_with_proplist);
    VM_SOUND_FUNCTION(pa_context_set_state_callback);
    VM_SOUND_FUNCTION(pa_context_connect);
    VM_SOUND_FUNCTION(pa_context_get_state);
    VM_SOUND_FUNCTION(pa_context_disconnect);
    VM_SOUND_FUNCTION(pa_context_unref);
    VM_SOUND_FUNCTION(pa_stream_new_with_proplist);
    VM_SOUND_FUNCTION(pa_stream_set_state_callback);
    VM_SOUND_FUNCTION(pa_stream_set_write_callback);
    VM_SOUND_FUNCTION(pa_stream_connect_playback);
    VM_SOUND_FUNCTION(pa_stream_get_state);
    VM_SOUND_FUNCTION(pa_stream_begin_write);
    VM_SOUND_FUNCTION(pa_stream_cancel_write);
    VM_SOUND_FUNCTION(pa_stream_write);
    VM_SOUND_FUNCTION(pa_stream_drain);
    VM_SOUND_FUNCTION(pa_stream_disconnect);
    VM_SOUND_FUNCTION(pa_stream_unref);
    VM_SOUND_FUNCTION(pa_operation_unref);
};

#undef VM_SOUND_FUNCTION

// The libraries, opened at the first call and kept for the run; null when either library or
// one of its functions is missing (every sound is then silent). The first failure is kept
// too: a missing library is not looked for again at every click.
const SoundLibraries* Libraries();

// The file names Libraries() opens: by default the sonames of the ABI the prototypes above
// describe. Setting them forgets what was opened, so a test can make a library go missing.
inline constexpr const char* kSndfileName = "libsndfile.so.1";
inline constexpr const char* kPulseName = "libpulse.so.0";
void SetLibraryNames(const std::string& sndfile, const std::string& pulse);

}  // namespace platform::sound
