// The program's entry: creates the window Main, whose Load event is the whole start-up.
#include "app/launch_handlers.h"
#include "app/main_window.h"
#include "app/program_detection.h"
#include "app/startup.h"
#include "misc/do_events.h"
#include "platform/form.h"
#include "platform/process.h"
#include "window/main_form.h"
#include "window/sounds.h"

namespace {
platform::FormApplication* Application = nullptr;

// Ends the program at once, without unwinding the event loop: the quit has written the
// settings and emptied the temporary folder by then. A download may still be under way (the
// start-up's requests, a ping, a setup), or a network thread left running after one: nothing
// may go on downloading into a deleted file, and no clean-up may wait on such a thread and
// keep the single-instance lock held.
void EndEventLoop() {
    platform::EndProcessNow(0);
}
}  // namespace

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    std::unique_ptr<platform::FormApplication> application =
        platform::CreateFormApplication(argc, argv);
    if (!application) {
        return 1;  // no display: nothing has been touched
    }
    Application = application.get();
    SetDoEventsHook([]() { Application->ProcessEvents(); });
    MainWindow window(*application);
    // Shown and drawn for the first time: the greeting sound, played to its end.
    window.Window().OnActivate([]() {
        Main->Window->Repaint();
        PlayMenuSound(2);
    });
    if (!MainLoadWindow()) {
        return 0;
    }
    // The quit button (and the update install through it) ends the event loop.
    EndProgram = EndEventLoop;
    // Closed by anything but the quit button (the window manager, the session's end): end
    // without writing the settings, rather than run on without a window.
    window.Window().OnClose(EndEventLoop);
    window.Window().Show();
    // Detection and then the requests come once the window has appeared, so that they take
    // nothing from its first showing; a window the display never shows gets them a second
    // after it. No click can reach the panel before then.
    platform::Timer& rest = window.Window().AddTimer();
    const auto startRest = [&rest]() {
        if (rest.Enabled()) {
            rest.SetEnabled(false);
            DetectPrograms();
            StartupRequests();
        }
    };
    rest.SetInterval(1000);
    rest.OnTimer(startRest);
    rest.SetEnabled(true);
    window.Window().OnFirstShown(startRest);
    return application->Run();
}
