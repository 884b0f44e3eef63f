// The real program's start-up at 150 % (Xft.dpi 144: the pictures drawn for that scale, the
// window and its outline in the screen's pixels) beside 100 % (96 dpi), on one private X
// display (Xvfb with openbox) whose Xft.dpi is set before each start; alternating which goes
// first, one uncounted start of each first, each start in a fresh account with every request
// refused at once (a proxy on port 1) and no sound server. For each: from the spawn to its
// window becoming viewable, the CPU time used by then, and the resident size (VmRSS) and its
// peak (VmHWM) half a second later.
//
// Usage: scale_bench [runs, 15]
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_account.h"
#include "bench/bench_figures.h"
#include "bench/interrupt.h"
#include "bench/process_status.h"
#include "tests/support/x_session.h"

// Xlib last: its macros clash with other headers.
#include "bench/x_map_watch.h"

namespace fs = std::filesystem;

namespace {

bool SetDpi(const fs::path& base, int dpi) {
    const fs::path resources = base / "resources";
    std::ofstream(resources) << "Xft.dpi: " << dpi << "\n";
    return RunProgram({"xrdb", "-nocpp", "-merge", resources.string()});
}

struct Figures {
    std::vector<double> ms, cpuMs, residentMiB, peakMiB;
};

double CpuMs(pid_t pid) {
    double ns = 0;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        double run = 0;
        std::sscanf(ReadWholeFile(task.path() / "schedstat").c_str(), "%lf", &run);
        ns += run;
    }
    return ns / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    signal(SIGPIPE, SIG_IGN);
    StopOnInterrupt();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string base = (fs::temp_directory_path() / "vm-scale-bench-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) {
        return 1;
    }
    int result = 1;
    {
        XSession session;
        if (!session.Start("1536x1152x24")) {
            std::fprintf(stderr, "Xvfb and openbox are needed\n");
        } else {
            setenv("http_proxy", "http://127.0.0.1:1", 1);
            setenv("https_proxy", "http://127.0.0.1:1", 1);
            unsetenv("PULSE_SERVER");
            MapWatch watch(interrupted);
            const int dpis[2] = {96, 144};
            Figures figures[2];
            std::printf("start-up to the window viewable (ms; CPU ms; resident, peak MiB):\n");
            for (int run = -1; run < runs && !interrupted; ++run) {
                for (int k = 0; k < 2 && !interrupted; ++k) {
                    const int who = (run + k) % 2 == 0 ? 0 : 1;  // alternate who goes first
                    if (!SetDpi(base, dpis[who])) {
                        std::fprintf(stderr, "xrdb is needed\n");
                        interrupted = 1;
                        break;
                    }
                    Account account(base);
                    watch.Reset();
                    std::chrono::steady_clock::time_point started;
                    pid_t pid = account.Start(VM_MENU_BINARY, started);
                    const auto mapped = watch.WaitViewable(pid, 20000, true);
                    const double cpu = CpuMs(pid);
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    const double resident = ResidentKiB(pid) / 1024,
                                 peak = PeakResidentKiB(pid) / 1024;
                    StopProgram(pid);
                    if (!mapped) {
                        std::printf("  %d dpi: no window within 20 s\n", dpis[who]);
                    } else if (run >= 0) {
                        const double ms = Milliseconds(*mapped - started);
                        figures[who].ms.push_back(ms);
                        figures[who].cpuMs.push_back(cpu);
                        figures[who].residentMiB.push_back(resident);
                        figures[who].peakMiB.push_back(peak);
                        std::printf("  run %2d, %3d dpi: %7.1f; %6.1f; %5.1f, %5.1f\n", run + 1,
                                    dpis[who], ms, cpu, resident, peak);
                    }
                }
            }
            const char* names[2] = {"100 %", "150 %"};
            for (int i = 0; i < 2; ++i) {
                std::printf(
                    "  median at %s: %.1f ms (CPU %.1f ms), resident %.1f MiB, peak %.1f MiB\n",
                    names[i], Median(figures[i].ms), Median(figures[i].cpuMs),
                    Median(figures[i].residentMiB), Median(figures[i].peakMiB));
            }
            auto ratio = [&](auto member) {
                const double r = Median(figures[0].*member);
                return r > 0 ? Median(figures[1].*member) / r : 0.0;
            };
            std::printf(
                "  150 %% against 100 %%: time %.2f (goal: at most 1.1), CPU %.2f, resident "
                "%.2f, peak %.2f (goal: at most 1.3)\n",
                ratio(&Figures::ms), ratio(&Figures::cpuMs), ratio(&Figures::residentMiB),
                ratio(&Figures::peakMiB));
            result = interrupted ? 1 : 0;
        }
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
    return result;
}
