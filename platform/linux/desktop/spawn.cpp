// Starting a program detached. A double fork: the middle process starts a new session, forks
// the program and exits at once; it is reaped here straight away, so the program is adopted
// by init (or the session's subreaper) and never becomes our zombie, whenever it ends.
// The alternatives were worse: ignoring SIGCHLD is process-wide and would break every other
// waitpid in the program (the toolkit's, a test's), and a reaper thread per started program
// would live as long as the program does. Between fork and exec only async-signal-safe calls
// are made, as the toolkit runs threads of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/linux/desktop/spawn.h"

extern char** environ;

namespace platform::linux_detail {

namespace {
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// This process's environment with `changes` ("NAME=value") set on top of it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& change : changes) {
            replaced = replaced || std::string_view(change).substr(0, change.find('=')) == name;
        }
        if (!replaced) {
            out.emplace_back(entry);
        }
    }
    out.insert(out.end(), changes.begin(), changes.end());
    return out;
}

void WriteErrno(int fd, int err) {
    // Nothing more can be done in a child when even this fails.
    [[maybe_unused]] const ssize_t n = write(fd, &err, sizeof err);
}
}  // namespace

std::string ResolveProgram(const std::string& program) {
    if (program.empty()) {
        return {};
    }
    if (program.find('/') != std::string::npos) {
        // A relative path would run whatever lies under that name in the current folder.
        return program[0] == '/' && IsExecutableFile(program) ? program : std::string();
    }
    const char* pathEnv = std::getenv("PATH");
    const std::string path =
        pathEnv != nullptr && *pathEnv != '\0' ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string dir = path.substr(start, end - start);
        // An empty or relative entry would make the answer depend on the current folder.
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + "/" + program;
            if (IsExecutableFile(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

int SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const std::vector<std::string>& environment) {
    if (program.empty() || args.empty()) {
        return ENOENT;
    }
    const std::vector<std::string> envText =
        environment.empty() ? std::vector<std::string>() : EnvironmentWith(environment);
    std::vector<char*> envp;
    if (!environment.empty()) {
        envp.reserve(envText.size() + 1);
        for (const std::string& e : envText) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
    }
    // Everything the children need is prepared here: they must not allocate.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const char* dir = directory.empty() ? nullptr : directory.c_str();
    char** env = environment.empty() ? environ : envp.data();

    // The program reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return errno;
    }
    // No handler of ours may run in a child before exec.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t middle = fork();
    if (middle == 0) {
        close(report[0]);
        setsid();
        const pid_t child = fork();
        if (child == 0) {
            // Dispositions the program set (an ignored SIGPIPE, say) would survive the exec.
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            for (int s = 1; s < NSIG; ++s) {
                sigaction(s, &dfl, nullptr);
            }
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            if (dir != nullptr && chdir(dir) != 0) {
                WriteErrno(report[1], errno);
                _exit(127);
            }
            execve(program.c_str(), argv.data(), env);
            WriteErrno(report[1], errno);
            _exit(127);
        }
        if (child < 0) {
            WriteErrno(report[1], errno);
        }
        _exit(0);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    close(report[1]);
    if (middle < 0) {
        close(report[0]);
        return forkError;
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n = 0;
    while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

}  // namespace platform::linux_detail
