// The Windows program under Wine (64-bit) on a private X display (Xvfb with openbox), beside a
// minimal Win32 window the size of the closed emblem, in one run:
// - start-up: from the spawn of wine to the emblem-sized window becoming viewable, alternating
//   which of the two goes first; the program's settings are removed before each of its starts,
//   so each is a first start; every request is refused at once by a proxy on loopback;
// - the peak working set of each (the Wine process's VmHWM, which is what Windows' peak working
//   set reads under Wine) two seconds after its window appeared;
// - the size of each executable (both linked statically, so each carries its C++ runtime).
// One private prefix and one persistent wineserver serve the whole run; only that wineserver
// is ended.
//
// Usage: windows_bench MENU.EXE REFERENCE.EXE [runs, 15]
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/interrupt.h"
#include "tests/internet/maker_server.h"
#include "tests/support/x_session.h"

// Xlib last: its macros clash with other headers.
#include "bench/x_map_watch.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Contender {
    const char* name;
    std::string exe;
    bool anySize;  // the reference is no emblem cut to its outline
};

// The program's settings and temporary files in the prefix, so that each start is a first one.
void ForgetProgramFiles(const fs::path& prefix) {
    std::error_code ignored;
    for (const auto& user : fs::directory_iterator(prefix / "drive_c" / "users", ignored)) {
        fs::remove_all(user.path() / "AppData" / "Roaming" / "VelorinMenu", ignored);
        fs::remove_all(user.path() / "AppData" / "Local" / "Temp" / "VelorinMenu", ignored);
    }
}

struct Figures {
    std::vector<double> startMs, peakKiB;
};

bool StartOnce(MapWatch& watch, const Contender& c, const fs::path& prefix, Figures& figures,
               bool counted) {
    ForgetProgramFiles(prefix);
    watch.Reset();
    const Clock::time_point started = Clock::now();
    pid_t pid = SpawnProgram({"wine", c.exe});
    const auto mapped = watch.WaitViewable(pid, 30000, c.anySize);
    bool shown = mapped.has_value();
    if (shown) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (counted) {
            figures.startMs.push_back(Milliseconds(*mapped - started));
            figures.peakKiB.push_back(PeakResidentKiB(pid));
        }
    } else {
        std::printf("  %s: no window within 30 s\n", c.name);
    }
    StopProgram(pid);
    // Its wineserver-side state (the single-instance mutex) goes with the process.
    RunProgram({"wine", "cmd", "/c", "exit"});
    return shown;
}

void Report(const Contender contenders[2], const Figures figures[2]) {
    const double p = Median(figures[0].startMs), r = Median(figures[1].startMs);
    std::printf("start-up, wine spawned to emblem-sized window viewable (median of %zu):\n",
                figures[0].startMs.size());
    std::printf("  %s %.1f ms, %s %.1f ms, ratio %.2f (goal: at most 1.3)\n", contenders[0].name, p,
                contenders[1].name, r, r > 0 ? p / r : 0);
    std::printf("peak working set two seconds after the window (median):\n");
    const double pk = Median(figures[0].peakKiB), rk = Median(figures[1].peakKiB);
    std::printf("  %s %.1f MiB, %s %.1f MiB, difference %.1f MiB\n", contenders[0].name, pk / 1024,
                contenders[1].name, rk / 1024, (pk - rk) / 1024);
    std::printf("executable size:\n");
    for (int k = 0; k < 2; ++k) {
        std::error_code error;
        const auto bytes = fs::file_size(contenders[k].exe, error);
        std::printf("  %s %.2f MB (%ju bytes)%s\n", contenders[k].name,
                    error ? 0.0 : static_cast<double>(bytes) / 1e6,
                    error ? std::uintmax_t{0} : static_cast<std::uintmax_t>(bytes),
                    k == 0 ? " (goal: under 2 MB)" : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: windows_bench MENU.EXE REFERENCE.EXE [runs]\n");
        return 2;
    }
    const Contender contenders[2] = {{"program", fs::absolute(argv[1]).string(), false},
                                     {"minimal", fs::absolute(argv[2]).string(), true}};
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
    StopOnInterrupt();
    setvbuf(stdout, nullptr, _IOLBF, 0);

    std::string base = (fs::temp_directory_path() / "vm-windows-bench-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) {
        return 1;
    }
    const fs::path prefix = fs::path(base) / "prefix";
    fs::create_directories(fs::path(base) / "home");
    setenv("HOME", (fs::path(base) / "home").c_str(), 1);
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    const std::string proxy = MakerServer::RefusingProxy();
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"}) {
        setenv(name, proxy.c_str(), 1);
    }
    // No sound server: the greeting sound fails at once instead of playing.
    setenv("PULSE_SERVER", "unix:/nonexistent", 1);
    int result = 1;
    {
        XSession session;
        if (!session.Start()) {
            std::fprintf(stderr, "Xvfb and openbox are needed\n");
        } else if (!RunProgram({"wine", "wineboot", "--init"}) ||
                   !RunProgram({"wineserver", "-w"})) {
            std::fprintf(stderr, "wine could not make its prefix\n");
        } else {
            pid_t server = SpawnProgram({"wineserver", "-p", "-f"});
            RunProgram({"wine", "cmd", "/c", "exit"});
            MapWatch watch(interrupted);
            Figures figures[2];
            // One start of each first, not counted: the page cache holds both afterwards.
            for (int run = -1; run < runs && !interrupted && watch.Ready(); ++run) {
                for (int k = 0; k < 2; ++k) {
                    const int who = (run + k) % 2 == 0 ? 0 : 1;
                    StartOnce(watch, contenders[who], prefix, figures[who], run >= 0);
                }
                if (run >= 0 && figures[0].startMs.size() == figures[1].startMs.size() &&
                    !figures[0].startMs.empty()) {
                    std::printf(
                        "  run %2d: program %7.1f ms %6.1f MiB   minimal %7.1f ms %6.1f MiB\n",
                        run + 1, figures[0].startMs.back(), figures[0].peakKiB.back() / 1024,
                        figures[1].startMs.back(), figures[1].peakKiB.back() / 1024);
                }
            }
            if (!figures[0].startMs.empty() && !figures[1].startMs.empty()) {
                Report(contenders, figures);
                result = interrupted ? 1 : 0;
            }
            RunProgram({"wineserver", "-k"});
            StopProgram(server);
        }
        session.Stop();
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
    return result;
}
