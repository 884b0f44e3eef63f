// The program's entry: creates the window Main, whose Load event is the whole start-up.
#include "app/launch_handlers.h"
#include "app/main_form.h"
#include "app/startup.h"
#include "internet/internet.h"
#include "misc/do_events.h"
#include "platform/form.h"
#include "platform/process.h"
#include "window/main_form.h"
#include "window/sounds.h"

namespace {
platform::FormApplication* Application = nullptr;

// Ends the event loop. From an event handled during a download (the start-up's requests, a
// ping, a setup) the process ends at once instead: the quit has written the settings and
// emptied the temporary folder by then, and nothing may go on downloading into a deleted file
// or hold the single-instance lock.
void EndEventLoop() {
    if (DownloadInProgress()) {
        platform::EndProcessNow(0);
    }
    Application->Quit();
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
    if (!MainLoad()) {
        return 0;
    }
    // The quit button (and the update install through it) ends the event loop.
    EndProgram = EndEventLoop;
    // Closed by anything but the quit button (the window manager, the session's end): end
    // without writing the settings, rather than run on without a window.
    window.Window().OnClose(EndEventLoop);
    window.Window().Show();
    // The requests begin once the window has appeared, so that they take nothing from its
    // first showing; a window the display never shows gets them a second after it.
    platform::Timer& requests = window.Window().AddTimer();
    const auto startRequests = [&requests]() {
        if (requests.Enabled()) {
            requests.SetEnabled(false);
            StartupRequests();
        }
    };
    requests.SetInterval(1000);
    requests.OnTimer(startRequests);
    requests.SetEnabled(true);
    window.Window().OnFirstShown(startRequests);
    return application->Run();
}
