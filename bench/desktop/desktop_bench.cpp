// The real program on a private X display (Xvfb with openbox), beside a minimal Qt 6 window
// the size of the closed emblem (minimal_window), in one run:
// - start-up: from the spawn of the process to its emblem-sized window becoming viewable,
//   alternating which of the two goes first, each run in a fresh account;
// - idle: CPU time and wake-ups per second of the program left closed, without and with an
//   update listed (the update button blinking), and of the minimal window, measured over
//   the same seconds side by side;
// - memory: the resident size (VmRSS) of each at the end of the idle time, about 30 s after
//   its start, and its peak (VmHWM).
// The start-up is measured twice: with the maker's test server answering the run ping and the
// update list on loopback, and with it silent (it takes every connection and never answers).
// The certificates trusted are the system's bundle plus the test authority, as a real install
// has them. Sounds are on, as in the default settings, played into a private PulseAudio
// daemon's null sink. Where the dock plank is installed, it is measured idle beside them.
//
// Usage: desktop_bench [start-up runs, 15] [idle seconds, 30] [idle rounds, 3]
// VM_BENCH_PROGRAM, when set, names the program to start instead of the one built beside the
// benchmark (an installed copy, or a script that starts it under a tracer).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_account.h"
#include "bench/bench_figures.h"
#include "bench/interrupt.h"
#include "bench/process_status.h"
#include "tests/internet/maker_server.h"
#include "tests/startup/startup_support.h"
#include "tests/support/pulse_session.h"
#include "tests/support/x_session.h"

// Xlib last: its macros clash with other headers.
#include "bench/x_map_watch.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// What must not outlive the benchmark even when the X server ends first (Ctrl-C reaches the
// whole process group) and Xlib would end the process: the daemonized sound server, the
// maker's server and the temporary folders.
std::function<void()> lastCleanup;

int XServerGone(Display*) {
    if (lastCleanup) {
        lastCleanup();
    }
    std::_Exit(1);
}

// Sleeps, unless interrupted.
void Pause(std::chrono::milliseconds ms) {
    const auto end = Clock::now() + ms;
    while (!interrupted && Clock::now() < end) {
        std::this_thread::sleep_for(
            std::min<Clock::duration>(end - Clock::now(), std::chrono::milliseconds(50)));
    }
}

// Counters of a process summed over its threads: CPU time in nanoseconds (the scheduler's
// own account, exact), CPU time from utime and stime (in clock ticks), context switches.
struct Usage {
    double cpuNs = 0;
    double tickSeconds = 0;
    double switches = 0;
};

Usage UsageOf(pid_t pid) {
    Usage u;
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    for (const auto& task : fs::directory_iterator(proc / "task", error)) {
        std::istringstream schedstat(ReadWholeFile(task.path() / "schedstat"));
        double runNs = 0;
        schedstat >> runNs;
        u.cpuNs += runNs;
        const std::string status = ReadWholeFile(task.path() / "status");
        u.switches += StatusField(status, "voluntary_ctxt_switches") +
                      StatusField(status, "nonvoluntary_ctxt_switches");
    }
    // utime and stime are fields 14 and 15, after the command name in parentheses.
    const std::string stat = ReadWholeFile(proc / "stat");
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) {
            utime = std::atof(field.c_str());
        } else if (i == 15) {
            stime = std::atof(field.c_str());
        }
    }
    u.tickSeconds = (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return u;
}

struct Contender {
    const char* name;
    std::string binary;
    bool update = false;       // the maker's server lists a newer version for this start
    bool anySize = false;      // its first window of any size counts as its start
    bool asksForList = false;  // fetches the update list once its window is shown
};

struct Env {
    fs::path base;
    MakerServer* server = nullptr;
    MapWatch* watch = nullptr;
};

void ServeUpdateList(const Env& env, bool update) {
    env.server->Serve("/_updates.dat", UpdateListAt(update ? 10300 : 10200));
}

std::size_t ListRequests(const Env& env) {
    std::size_t count = 0;
    for (const RecordedRequest& r : env.server->Requests()) {
        count += r.method == "GET" && r.path == "/_updates.dat" ? 1 : 0;
    }
    return count;
}

// Starts one contender and waits for its window; the milliseconds it took, or a negative
// value when no window came.
double StartAndWait(const Env& env, const Contender& c, const Account& account, pid_t& pid) {
    ServeUpdateList(env, c.update);
    env.watch->Reset();
    Clock::time_point started;
    pid = account.Start(c.binary, started);
    const std::optional<Clock::time_point> mapped = env.watch->WaitViewable(pid, 20000, c.anySize);
    return mapped ? Milliseconds(*mapped - started) : -1;
}

void StartupFigures(const Env& env, const Contender& program, const Contender& reference, int runs,
                    const char* server) {
    // Wall time to the window, and the CPU time the process had used by then.
    std::vector<double> times[2], cpu[2];
    const Contender* contenders[2] = {&program, &reference};
    std::printf("start-up, %s, process spawned to emblem-sized window viewable (ms; CPU ms):\n",
                server);
    // One start of each first, not counted: the page cache holds both afterwards.
    for (int run = -1; run < runs && !interrupted; ++run) {
        bool both = true;
        for (int k = 0; k < 2; ++k) {
            const int who = (run + k) % 2 == 0 ? 0 : 1;  // alternate who goes first
            Account account(env.base);
            pid_t pid = -1;
            const double ms = StartAndWait(env, *contenders[who], account, pid);
            const double cpuMs = UsageOf(pid).cpuNs / 1e6;
            StopProgram(pid);
            if (ms < 0) {
                std::printf("  %s: no window within 20 s\n", contenders[who]->name);
                both = false;
            } else if (run >= 0) {
                times[who].push_back(ms);
                cpu[who].push_back(cpuMs);
            }
            Pause(std::chrono::milliseconds(300));
        }
        if (run >= 0 && both) {
            std::printf("  run %2d: %-8s %7.1f; %6.1f   %-8s %7.1f; %6.1f\n", run + 1, program.name,
                        times[0].back(), cpu[0].back(), reference.name, times[1].back(),
                        cpu[1].back());
        }
    }
    const double p = Median(times[0]), r = Median(times[1]);
    std::printf(
        "  median: %s %.1f ms (CPU %.1f ms), %s %.1f ms (CPU %.1f ms), ratio %.2f "
        "(goal: at most 1.3)\n\n",
        program.name, p, Median(cpu[0]), reference.name, r, Median(cpu[1]), r > 0 ? p / r : 0);
}

void IdleFigures(const Env& env, const std::vector<Contender>& contenders, int seconds,
                 int rounds) {
    const std::size_t n = contenders.size();
    std::vector<std::vector<double>> cpu(n), ticks(n), wakes(n), resident(n), peak(n), anonymous(n);
    std::printf("idle for %d s, closed, all side by side (%%: of one core; wake-ups per s):\n",
                seconds);
    for (int round = 0; round < rounds && !interrupted; ++round) {
        std::vector<std::unique_ptr<Account>> accounts;
        std::vector<pid_t> pids(n, -1);
        bool started = true;
        for (std::size_t i = 0; i < n; ++i) {
            accounts.push_back(std::make_unique<Account>(env.base));
            const std::size_t lists = ListRequests(env);
            if (StartAndWait(env, contenders[i], *accounts[i], pids[i]) < 0) {
                started = false;
            }
            // The list this start was meant to see, fetched before the next start serves
            // another.
            for (int wait = 0;
                 contenders[i].asksForList && ListRequests(env) == lists && wait < 200; ++wait) {
                Pause(std::chrono::milliseconds(50));
            }
        }
        // The greeting played to its end, the first paints done.
        Pause(std::chrono::seconds(3));
        std::vector<Usage> before(n), after(n);
        for (std::size_t i = 0; i < n; ++i) {
            before[i] = UsageOf(pids[i]);
        }
        const Clock::time_point from = Clock::now();
        Pause(std::chrono::seconds(seconds));
        const double elapsed = std::chrono::duration<double>(Clock::now() - from).count();
        for (std::size_t i = 0; i < n; ++i) {
            after[i] = UsageOf(pids[i]);
            resident[i].push_back(ResidentKiB(pids[i]) / 1024);
            peak[i].push_back(PeakResidentKiB(pids[i]) / 1024);
            anonymous[i].push_back(AnonymousResidentKiB(pids[i]) / 1024);
        }
        std::printf("  round %d%s:", round + 1, started ? "" : " (a window did not come)");
        for (std::size_t i = 0; i < n; ++i) {
            cpu[i].push_back((after[i].cpuNs - before[i].cpuNs) / 1e9 / elapsed * 100);
            ticks[i].push_back((after[i].tickSeconds - before[i].tickSeconds) / elapsed * 100);
            wakes[i].push_back((after[i].switches - before[i].switches) / elapsed);
            std::printf("  %s %.3f%% %.0f/s", contenders[i].name, cpu[i].back(), wakes[i].back());
            StopProgram(pids[i]);
        }
        std::printf("\n");
    }
    std::printf("  median over %d rounds:\n", rounds);
    for (std::size_t i = 0; i < n; ++i) {
        std::printf(
            "    %-20s CPU %.3f%% of one core (utime+stime %.3f%%), %.2f wake-ups/s, "
            "resident %.1f MiB (anonymous %.1f MiB), peak %.1f MiB\n",
            contenders[i].name, Median(cpu[i]), Median(ticks[i]), Median(wakes[i]),
            Median(resident[i]), Median(anonymous[i]), Median(peak[i]));
    }
    // The minimal window is the last but for plank, when plank is there.
    const std::size_t minimal = contenders[n - 1].anySize ? n - 2 : n - 1;
    const double reference = Median(resident[minimal]), referencePeak = Median(peak[minimal]);
    std::printf(
        "  goals: idle without update under 0.01%% (%.3f%%) and 0.1 wake-ups/s (%.2f); resident "
        "%d s after start at most 1.3 times the minimal window's (%.2f), peak at most 1.5 times "
        "(%.2f)\n",
        Median(cpu[0]), Median(wakes[0]), seconds + 3,
        reference > 0 ? Median(resident[0]) / reference : 0,
        referencePeak > 0 ? Median(peak[0]) / referencePeak : 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    signal(SIGPIPE, SIG_IGN);
    StopOnInterrupt();
    setvbuf(stdout, nullptr, _IOLBF, 0);

    std::string base = (fs::temp_directory_path() / "vm-desktop-bench-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) {
        return 1;
    }
    fs::create_directories(fs::path(base) / "pulse");
    fs::permissions(fs::path(base) / "pulse", fs::perms::owner_all, fs::perm_options::replace);
    int result = 1;
    {
        // Declared before the X session, so that they outlive its connections, whose loss
        // may still call lastCleanup.
        MakerServer server;
        PulseSession pulse;
        lastCleanup = [&] {
            pulse.Stop();
            server.Stop();
            std::error_code ignored;
            fs::remove_all(base, ignored);
        };
        XSetIOErrorHandler(XServerGone);
        XSession session;
        if (!session.Start()) {
            std::fprintf(stderr, "Xvfb and openbox are needed\n");
        } else if (!server.Start()) {
            std::fprintf(stderr, "the maker's test server did not start\n");
        } else if (!pulse.Start((fs::path(base) / "pulse").string())) {
            std::fprintf(stderr, "the PulseAudio daemon did not start\n");
        } else {
            server.Serve("/_menu-run", "counted\n");
            // The system's certificates and the test authority in one bundle, as an installed
            // program reads them.
            const fs::path bundle = fs::path(base) / "ca-bundle.pem";
            {
                std::ofstream out(bundle);
                out << ReadWholeFile("/etc/ssl/certs/ca-certificates.crt")
                    << ReadWholeFile(server.CaFile());
            }
            setenv("SSL_CERT_FILE", bundle.c_str(), 1);
            MapWatch watch(interrupted);
            const Env env{base, &server, &watch};
            const char* chosen = std::getenv("VM_BENCH_PROGRAM");
            const std::string binary = chosen != nullptr ? chosen : VM_MENU_BINARY;
            const Contender program{"program", binary, false, false, true};
            const Contender blinking{"program+update", binary, true, false, true};
            const Contender reference{"minimal", VM_MINIMAL_WINDOW};
            std::vector<Contender> idle{program, blinking, reference};
            if (fs::exists("/usr/bin/plank")) {
                idle.push_back({"plank", "/usr/bin/plank", false, true});
            }
            if (watch.Ready()) {
                if (runs > 0) {
                    StartupFigures(env, program, reference, runs, "server answering");
                    server.SetBehaviour("* silent\nCONNECT silent\n");
                    StartupFigures(env, program, reference, runs, "server silent");
                    server.SetBehaviour("");
                }
                if (seconds > 0 && rounds > 0) {
                    IdleFigures(env, idle, seconds, rounds);
                }
                result = interrupted ? 1 : 0;
            }
        }
        session.Stop();
        lastCleanup = nullptr;
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
    return result;
}
