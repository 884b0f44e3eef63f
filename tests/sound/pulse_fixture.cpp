/*
 * Runs a private PulseAudio daemon and a parec recorder as separate processes for the sound tests.
 * PulseDaemon::Start launches the daemon through a short-lived starter process, reads the daemon's
 * own pid from the runtime folder and keeps the socket address; Stop, Freeze and Thaw act on that
 * pid with signals. MonitorRecorder::Start spawns parec on the null sink's monitor with its output
 * sent to a file, and Stop ends it and turns the file into 16-bit samples that Find scans for loud
 * ones. The recorder needs the daemon's address, so the daemon is started first.
 */
#include "tests/sound/pulse_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// The process's environment, which EnvironmentWith copies for every spawned program.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The environment of this process with some variables replaced.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& replaced) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool keep = true;
        for (const auto& r : replaced) {
            // The match compares the prefix up to and including '=', so replacing HOME= drops HOME
            // but keeps HOMEPATH; a replaced variable then appears once, with its new value
            // appended at the end.
            const auto name = r.substr(0, r.find('=') + 1);
            if (entry.compare(0, name.size(), name) == 0) {
                keep = false;
            }
        }
        if (keep) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), replaced.begin(), replaced.end());
    return env;
}

// The pointers point into the strings' own buffers, so texts must outlive the result and must not
// change size meanwhile; the trailing null ends the list as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

// Spawns a program found on PATH; stdout goes to outFile when one is given.
pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env,
            const std::string& outFile = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outFile.empty()) {
        // O_TRUNC empties a file left by an earlier recording, so a non-zero size later means new
        // data.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    // args and env are copies owned by this call, so the pointer arrays built from them stay valid
    // through posix_spawnp.
    auto argv = Pointers(args);
    auto envp = Pointers(env);
    pid_t pid = -1;
    // posix_spawnp looks argv[0] up on PATH; any failure to spawn is reported as -1, the value
    // every caller checks.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The daemon is not our child: it is gone when /proc no longer lists it, or lists a zombie.
bool Alive(pid_t pid) {
    // /proc/<pid>/stat reads as "pid (name) state ..."; the state letter sits two places after the
    // last ')', found with rfind because the name may itself contain ')'. A missing file means
    // gone, and 'Z' means exited but not reaped.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace

bool PulseDaemon::Start(const std::string& runtimeDir) {
    // An earlier daemon is ended before a new one takes the folder.
    Stop();
    std::vector<std::string> args = {"pulseaudio",
                                     "--daemonize=yes",
                                     "-n",
                                     "--exit-idle-time=-1",
                                     "--disallow-exit",
                                     "--log-level=error",
                                     "--load=module-null-sink sink_name=test_null norewinds=1",
                                     "--load=module-native-protocol-unix auth-anonymous=1"};
    // Its HOME is the private runtime folder, so nothing of the account's own is touched.
    const pid_t starter =
        Spawn(args, EnvironmentWith({"HOME=" + runtimeDir, "XDG_RUNTIME_DIR=" + runtimeDir}));
    if (starter < 0) {
        return false;
    }
    // The starting process returns once the daemon has loaded its modules.
    int status = 0;
    // With --daemonize=yes the starter exits with status 0 only after handing over to the daemon;
    // any other outcome is a failed start.
    if (waitpid(starter, &status, 0) != starter || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    // The daemon's own pid, not the starter's, is what Stop, Freeze and Thaw signal.
    std::ifstream pidFile(runtimeDir + "/pulse/pid");
    if (!(pidFile >> pid_)) {
        pid_ = -1;
        return false;
    }
    // The address is set before the socket check and pid_ stays set on that failure, so Stop still
    // ends a daemon whose socket never appeared.
    server_ = "unix:" + runtimeDir + "/pulse/native";
    return fs::exists(runtimeDir + "/pulse/native");
}

void PulseDaemon::Stop() {
    if (pid_ <= 0) {
        return;
    }
    // SIGCONT comes first because a frozen daemon would leave SIGTERM pending; then up to 300
    // polls of 10 ms, 3 s in all, wait before SIGKILL.
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    for (int i = 0; i < 300 && Alive(pid_); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    if (Alive(pid_)) {
        kill(pid_, SIGKILL);
    }
    pid_ = -1;
}

void PulseDaemon::Freeze() {
    if (pid_ > 0) {
        kill(pid_, SIGSTOP);
    }
}

void PulseDaemon::Thaw() {
    if (pid_ > 0) {
        kill(pid_, SIGCONT);
    }
}

bool MonitorRecorder::Start(const std::string& server, const std::string& file) {
    Stop();
    file_ = file;
    // Raw signed 16-bit little-endian mono at kRate, written to the file through Spawn's stdout
    // redirection.
    pid_ = Spawn({"parec", "--server=" + server,
                  std::string("--device=") + PulseDaemon::MonitorName(), "--raw", "--format=s16le",
                  "--channels=1", "--rate=" + std::to_string(kRate), "--latency-msec=10"},
                 EnvironmentWith({}), file);
    if (pid_ < 0) {
        return false;
    }
    // The null sink renders silence all the time, so data flows as soon as the stream runs.
    for (int i = 0; i < 300; ++i) {
        std::error_code ec;
        // file_size reports an error as the largest unsigned value, which is above 0, so ec is
        // checked as well; polling gives up after 300 rounds of 10 ms.
        if (fs::file_size(file, ec) > 0 && !ec) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::vector<std::int16_t> MonitorRecorder::Stop() {
    if (pid_ <= 0) {
        return {};
    }
    // The 200 ms wait lets audio played just before reach the monitor; SIGINT then ends parec, and
    // waitpid reaps it as a child.
    std::this_thread::sleep_for(200ms);
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string raw = bytes.str();
    // Bytes become host-order int16, matching s16le on a little-endian host; an odd last byte is
    // dropped, so 8821 bytes give 4410 samples.
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// first and last are the times of the first and last samples above threshold, so quiet gaps inside
// do not shorten Span; at 44100 Hz sample 22050 is 0.5 s. std::abs works on the int promotion, so
// -32768 counts as 32768.
Heard MonitorRecorder::Find(const std::vector<std::int16_t>& samples, int threshold) {
    Heard heard;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > threshold) {
            const double at = static_cast<double>(i) / kRate;
            if (!heard.any) {
                heard.first = at;
            }
            heard.any = true;
            heard.last = at;
        }
    }
    return heard;
}
