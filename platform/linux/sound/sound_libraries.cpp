// Opens libsndfile and libpulse with dlopen and looks up the functions the player calls.
#include "platform/linux/sound/sound_libraries.h"

#include <dlfcn.h>

#include <optional>

namespace platform::sound {

namespace {

// The state for the whole run: the file names to open, the two library handles, the function
// pointers found in them, and the outcome of the last attempt. `complete` is unset before any
// attempt, true after a full load and false after a failed one.
struct Loaded {
    std::string sndfileName = kSndfileName;
    std::string pulseName = kPulseName;
    void* sndfile = nullptr;
    void* pulse = nullptr;
    std::optional<bool> complete;  // unset until the first sound asks
    SoundLibraries functions;
};

// A function-local static, built on the first call, so every caller shares one `Loaded`.
Loaded& State() {
    static Loaded loaded;
    return loaded;
}

// Stores dlsym's result cast to the member's own pointer type, which the header declares with
// decltype of the prototype. Returns whether the symbol was found.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Closes each handle that is open and nulls it, then clears every function pointer so none points
// into an unloaded library. Resetting `complete` makes the next Libraries() call try again.
void Close(Loaded& loaded) {
    for (void** library : {&loaded.sndfile, &loaded.pulse}) {
        if (*library != nullptr) {
            dlclose(*library);
            *library = nullptr;
        }
    }
    loaded.functions = SoundLibraries{};
    loaded.complete.reset();
}

// RTLD_NOW resolves each library's own symbols when it is opened, so a broken library fails here
// rather than at the first sound. When one library fails to open or a symbol is missing, the other
// handle may still be open; Libraries() closes it.
bool Open(Loaded& loaded) {
    // RTLD_LOCAL: their symbols stay out of the program's namespace.
    loaded.sndfile = dlopen(loaded.sndfileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    loaded.pulse = dlopen(loaded.pulseName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded.sndfile == nullptr || loaded.pulse == nullptr) {
        return false;
    }
    SoundLibraries& f = loaded.functions;
    void* const s = loaded.sndfile;
    void* const p = loaded.pulse;
// `#name` makes the member name the symbol string, so each SoundLibraries member must carry the
// exact exported name. The `&&` chain stops at the first missing symbol.
#define VM_FIND(library, name) Find(library, #name, f.name)
    return VM_FIND(s, sf_open_virtual) && VM_FIND(s, sf_readf_float) && VM_FIND(s, sf_close) &&
           VM_FIND(p, pa_sample_spec_valid) && VM_FIND(p, pa_channel_map_init_extend) &&
           VM_FIND(p, pa_frame_size) && VM_FIND(p, pa_usec_to_bytes) &&
           VM_FIND(p, pa_mainloop_new) && VM_FIND(p, pa_mainloop_free) &&
           VM_FIND(p, pa_mainloop_get_api) && VM_FIND(p, pa_mainloop_prepare) &&
           VM_FIND(p, pa_mainloop_poll) && VM_FIND(p, pa_mainloop_dispatch) &&
           VM_FIND(p, pa_proplist_new) && VM_FIND(p, pa_proplist_sets) &&
           VM_FIND(p, pa_proplist_free) && VM_FIND(p, pa_context_new_with_proplist) &&
           VM_FIND(p, pa_context_set_state_callback) && VM_FIND(p, pa_context_connect) &&
           VM_FIND(p, pa_context_get_state) && VM_FIND(p, pa_context_disconnect) &&
           VM_FIND(p, pa_context_unref) && VM_FIND(p, pa_stream_new_with_proplist) &&
           VM_FIND(p, pa_stream_set_state_callback) && VM_FIND(p, pa_stream_set_write_callback) &&
           VM_FIND(p, pa_stream_connect_playback) && VM_FIND(p, pa_stream_get_state) &&
           VM_FIND(p, pa_stream_begin_write) && VM_FIND(p, pa_stream_cancel_write) &&
           VM_FIND(p, pa_stream_write) && VM_FIND(p, pa_stream_drain) &&
           VM_FIND(p, pa_stream_disconnect) && VM_FIND(p, pa_stream_unref) &&
           VM_FIND(p, pa_operation_unref);
#undef VM_FIND
}

}  // namespace

// Only the first call, or the first after SetLibraryNames, opens anything; later calls return the
// kept pointer or null without touching the disk.
const SoundLibraries* Libraries() {
    Loaded& loaded = State();
    if (!loaded.complete) {
        loaded.complete = Open(loaded);
        if (!*loaded.complete) {
            Close(loaded);
            // Close() has just reset `complete`, so the failure is recorded again here. Without
            // this line every later call would retry the libraries.
            loaded.complete = false;
        }
    }
    return *loaded.complete ? &loaded.functions : nullptr;
}

// Closes first, so the next Libraries() opens the new names instead of returning the old handles.
void SetLibraryNames(const std::string& sndfile, const std::string& pulse) {
    Loaded& loaded = State();
    Close(loaded);
    loaded.sndfileName = sndfile;
    loaded.pulseName = pulse;
}

}  // namespace platform::sound
