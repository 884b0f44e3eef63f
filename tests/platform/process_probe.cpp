// Prints what the platform says about this process, one "key=value" a line. With
// VM_PROBE_LOCK set it also asks for the instance lock and then keeps it until its standard
// input closes, so a test can hold the lock in a real process and drop it by ending it.
#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    std::printf("folder=%s\nname=%s\nargs=%s\n", platform::ExecutableFolder().c_str(),
                platform::ExecutableName().c_str(), platform::CommandLineArguments().c_str());
    if (std::getenv("VM_PROBE_LOCK") != nullptr) {
        std::printf("another=%d\n", platform::AnotherInstanceRunning() ? 1 : 0);
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
    }
    return 0;
}
