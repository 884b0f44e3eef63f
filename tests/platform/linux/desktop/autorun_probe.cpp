// Stands in for the menu in the tests of its own autostart entry. With VM_PROBE_AUTORUN set
// to "on" or "off" it applies that "start at logon" setting as the menu does, from wherever
// it was copied to. Run without it, as the desktop runs the entry at logon, it appends the
// real path it runs from to the file $VM_PROBE_LOG.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/apply_settings.h"
#include "app/settings.h"
#include "platform/linux/own_executable.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    if (const char* mode = std::getenv("VM_PROBE_AUTORUN")) {
        Settings.AutoRun = std::string(mode) == "on";
        ApplyAutoRun(platform::ExecutableFolder(), platform::ExecutableName());
        return 0;
    }
    const char* log = std::getenv("VM_PROBE_LOG");
    FILE* file = log != nullptr ? std::fopen(log, "a") : nullptr;
    if (file == nullptr) {
        return 1;
    }
    std::fprintf(file, "%s\n", platform::linux_detail::OwnExecutablePath().c_str());
    return std::fclose(file) == 0 ? 0 : 1;
}
