/*
 * Starts real copies of a probe executable and checks what they report: their real folder and name
 * when started through a link, the arguments they were given, whether another instance holds the
 * single-instance lock, and where that lock file lives. Probe forks the program with pipes on its
 * standard input and output, reads its key=value report lines in the constructor, and reaps it in
 * Finish, Kill or its destructor. Command-line joining and the clock are checked in this process,
 * without a probe.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// A started copy of the probe program: its report lines, and its standard input, whose
// closing ends it.
class Probe {
  public:
    // Three report lines are awaited, or four when lock is set; if pipe2 fails the probe never
    // starts and every key reads "<missing>".
    Probe(const std::string& program, const std::vector<std::string>& args, bool lock) {
        int in[2];
        int out[2];
        // O_CLOEXEC keeps the other pipe ends out of the started program; the two ends that dup2
        // makes its standard input and output lose that flag, so they stay open across execv.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            if (lock) {
                setenv("VM_PROBE_LOCK", "1", 1);
            }
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        // The parent closes the child's ends, so read sees end of file once the probe exits, and
        // the probe sees end of input once stdin_ is closed.
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        ReadReport(lock ? 4 : 3);
    }
    ~Probe() {
        Finish();
        if (stdout_ >= 0) {
            close(stdout_);
        }
    }

    std::string operator[](const std::string& key) const {
        const auto it = report_.find(key);
        return it == report_.end() ? "<missing>" : it->second;
    }

    // Ends the probe normally (standard input closed) and waits for it.
    int Finish() {
        if (stdin_ >= 0) {
            close(stdin_);
            stdin_ = -1;
        }
        return Wait();
    }

    // Ends the probe at once, as a crash would.
    void Kill() {
        // SIGKILL gives the probe no chance to clean up, so anything it held is released only as
        // the kernel closes its descriptors.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
        }
        Wait();
    }

  private:
    // Returns the raw waitpid status, so 0 means a normal exit with code 0; returns -1 when there
    // is no child left to reap.
    int Wait() {
        int status = -1;
        if (pid_ > 0) {
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return status;
    }

    void ReadReport(int lines) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls in one-second slices so the 30-second deadline is checked even while the probe
        // writes nothing; end of file or a read error ends the wait early.
        while (std::count(text.begin(), text.end(), '\n') < lines &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) {
                continue;
            }
            char buf[512];
            const ssize_t n = read(stdout_, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            text.append(buf, static_cast<std::size_t>(n));
        }
        // Only complete lines count, so a trailing piece without a newline is dropped. Text before
        // the first '=' is the key and the rest is the value, so "args=" gives args = ""; a line
        // with no '=' becomes a key with an empty value, and a repeated key keeps its last value.
        std::size_t start = 0;
        for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
            const std::string line = text.substr(start, nl - start);
            const auto eq = line.find('=');
            report_[line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
        }
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::map<std::string, std::string> report_;
};

const std::string kProbe = VM_PROCESS_PROBE;

}  // namespace

class ProcessTree : public TempTreeTest {};

TEST_F(ProcessTree, ExecutableFolderAndNameFollowLinksToTheRealFile) {
    // A copy under a name and folder of its own, started through a link elsewhere.
    MakeDirs("Program Dir");
    MakeDirs("bin");
    fs::copy_file(kProbe, Native("Program Dir/VelorinMenu"));
    fs::create_symlink(Native("Program Dir/VelorinMenu"), Native("bin/velorinmenu"));
    Probe probe(Native("bin/velorinmenu"), {}, false);
    EXPECT_EQ(probe["folder"], Module("Program Dir"));
    EXPECT_EQ(probe["name"], "VelorinMenu");
}

TEST_F(ProcessTree, CommandLineArgumentsOfARealProcess) {
    EXPECT_EQ(Probe(kProbe, {}, false)["args"], "");
    EXPECT_EQ(Probe(kProbe, {"/I"}, false)["args"], "/I");
    // Arguments come back joined by single spaces with no quoting added, so any quotes that were
    // given pass through unchanged.
    EXPECT_EQ(Probe(kProbe, {"\"/i\"", "two words", "x"}, false)["args"], "\"/i\" two words x");
}

TEST(CommandLine, ArgumentsFollowTheProgramPathJoinedBySpaces) {
    char prog[] = "/opt/velorinmenu";
    char a1[] = "/I";
    char a2[] = "more text";
    char* argv[] = {prog, a1, a2, nullptr};
    // argv[0] is the program path and is left out; with argc 1 or 0 nothing follows it, and the
    // result is empty.
    platform::SetCommandLine(3, argv);
    EXPECT_EQ(platform::CommandLineArguments(), "/I more text");
    platform::SetCommandLine(1, argv);
    EXPECT_EQ(platform::CommandLineArguments(), "");
    platform::SetCommandLine(0, argv);
    EXPECT_EQ(platform::CommandLineArguments(), "");
}

TEST_F(ProcessTree, AnotherInstanceHoldsTheLockUntilItEnds) {
    Probe first(kProbe, {}, true);
    ASSERT_EQ(first["another"], "0");
    {
        Probe second(kProbe, {}, true);
        EXPECT_EQ(second["another"], "1");
    }
    // The first one crashes: its lock goes with it, nothing stale is left behind.
    first.Kill();
    Probe third(kProbe, {}, true);
    EXPECT_EQ(third["another"], "0");
    // The lock file outlives its holder, so its mere existence must not count as another instance.
    EXPECT_TRUE(Exists("run/VelorinMenu.lock"));
}

TEST_F(ProcessTree, WithoutRuntimeFolderTheLockIsInTheTemporaryFolder) {
    unsetenv("XDG_RUNTIME_DIR");
    Probe first(kProbe, {}, true);
    ASSERT_EQ(first["another"], "0");
    EXPECT_TRUE(Exists("tmp/VelorinMenu-" + std::to_string(geteuid()) + ".lock"));
    Probe second(kProbe, {}, true);
    EXPECT_EQ(second["another"], "1");
    EXPECT_EQ(first.Finish(), 0);
    Probe third(kProbe, {}, true);
    EXPECT_EQ(third["another"], "0");
}

TEST_F(ProcessTree, LockFileOfAnotherUserCannotKeepTheProgramFromStarting) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file to another user";
    }
    unsetenv("XDG_RUNTIME_DIR");
    const std::string name = Native("tmp/VelorinMenu-0.lock");
    const int fd = open(name.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    // This process holds the file's lock while the probe starts, yet the probe must still report
    // no other instance.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    Probe probe(kProbe, {}, true);
    EXPECT_EQ(probe["another"], "0");
    close(fd);
}

TEST(Clock, SecondsWithFractionsThatNeverGoBack) {
    const double t0 = platform::ClockSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double t1 = platform::ClockSeconds();
    const double t2 = platform::ClockSeconds();
    EXPECT_GT(t1 - t0, 0.015);
    EXPECT_LT(t1 - t0, 10.0);  // seconds, not milli- or microseconds
    EXPECT_GE(t2, t1);
}
