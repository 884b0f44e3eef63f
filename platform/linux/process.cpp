#include "platform/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/common/command_line.h"
#include "platform/linux/own_executable.h"
#include "platform/linux/xdg_dirs.h"
#include "platform/paths.h"

namespace platform::linux_detail {

std::string OwnExecutablePath() {
    char buf[PATH_MAX];
    if (realpath("/proc/self/exe", buf) == nullptr) {
        return {};
    }
    return buf;
}

}  // namespace platform::linux_detail

namespace platform {

void SetCommandLine(int argc, char** argv) {
    common::SetArguments({argv + (argc > 0 ? 1 : 0), argv + argc});
}

std::string ExecutableFolder() {
    const std::string exe = linux_detail::OwnExecutablePath();
    const auto slash = exe.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    return ToModulePath(slash == 0 ? "/" : exe.substr(0, slash));
}

std::string ExecutableName() {
    const std::string exe = linux_detail::OwnExecutablePath();
    const auto slash = exe.find_last_of('/');
    return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
    _exit(exitCode);
}

bool AnotherInstanceRunning() {
    // flock dies with the process, so a crashed instance never leaves a stale lock.
    static const bool another = [] {
        std::string dir = linux_detail::RuntimeDir();
        std::string name = "/VelorinMenu.lock";
        if (dir.empty()) {
            dir = linux_detail::TempDir();
            name = "/VelorinMenu-" + std::to_string(geteuid()) + ".lock";
        }
        if (dir.empty()) {
            return false;  // nowhere private to keep the lock: never a file at the root
        }
        const int fd = open((dir + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return false;
        }
        // In the shared temporary folder another user could create the file first and hold
        // its lock, keeping the program from ever starting: only the user's own file counts.
        struct stat st {};
        if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
            close(fd);
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return true;
        }
        return false;  // the descriptor stays open, and the lock held, until the process ends
    }();
    return another;
}

double ClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
