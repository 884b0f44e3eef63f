// The start-up (a new window Main and its Load event, offscreen, sounds off, every request
// refused at once) with a large HKLM hive beside the same with a small one, each start in a
// process of its own, alternating which goes first: the part before the window is shown
// (MainLoadWindow) and detection, which the program runs once the window has appeared.
//   hive_startup_bench [runs] [extra keys]
// Both accounts have every catalogue program installed; the large hive adds [extra keys]
// unrelated keys (default 20000, about 3 MB). Prints the medians of the time to the window and
// of detection's, of the resident size once both are over (VmRSS) and of the process's peak
// (VmHWM), and the ratios large / small (goal: time to the window at most 1.1, nothing of the
// hive's size left resident).
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_detection.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "bench/bench_figures.h"
#include "bench/own_account.h"
#include "bench/registry/catalogue_hive.h"
#include "platform/form.h"

namespace fs = std::filesystem;

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// One start-up in this process; prints "window-ms detection-ms VmRSS-KiB VmHWM-KiB".
int Child(int argc, char** argv, int extra) {
    const std::string root = EnterOwnAccount("hive_startup").string();
    if (root.empty()) {
        return 1;
    }
    WriteCatalogueHives(root, fs::path(root) / "home/.local/share/VelorinMenu/registry", extra);
    // Nothing listens on port 1: every request is refused at once.
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    setenv("https_proxy", "http://127.0.0.1:1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(Quiet);
    int result = 0;
    {
        auto application = platform::CreateFormApplication(argc, argv);
        ResetProgramState();
        MainWindow window(*application);
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        MainLoadWindow();
        const auto t1 = Clock::now();
        DetectPrograms();
        const auto t2 = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double detectMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
        int installed = 0;
        for (std::int16_t n = 1; n <= ProgramCount; ++n) {
            installed += ProgramEntry[n].Path.empty() ? 0 : 1;
        }
        result = installed == ProgramCount ? 0 : 1;
        std::printf("%.3f %.3f %ld %ld\n", ms, detectMs, SelfStatusKiB("VmRSS:"),
                    SelfStatusKiB("VmHWM:"));
    }
    fs::remove_all(root);
    return result;
}

struct Figures {
    std::vector<double> ms, detect, rss, hwm;
};

bool RunChild(const char* self, int extra, Figures& f) {
    const std::string command = std::string("'") + self + "' child " + std::to_string(extra);
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return false;
    }
    double ms = 0, detect = 0;
    long rss = 0, hwm = 0;
    const bool read = std::fscanf(p, "%lf %lf %ld %ld", &ms, &detect, &rss, &hwm) == 4;
    const bool ok = pclose(p) == 0 && read;
    if (ok) {
        f.ms.push_back(ms);
        f.detect.push_back(detect);
        f.rss.push_back(rss / 1024.0);
        f.hwm.push_back(hwm / 1024.0);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "child") {
        return Child(argc, argv, std::atoi(argv[2]));
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const int extra = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20000;
    const std::string selfPath = fs::read_symlink("/proc/self/exe").string();
    const char* self = selfPath.c_str();
    Figures small, large, warm;
    // One uncounted start of each first.
    if (!RunChild(self, 0, warm) || !RunChild(self, extra, warm)) {
        std::fprintf(stderr, "a start-up failed\n");
        return 1;
    }
    for (int r = 0; r < runs; ++r) {
        const bool largeFirst = r % 2 == 0;
        if (!RunChild(self, largeFirst ? extra : 0, largeFirst ? large : small) ||
            !RunChild(self, largeFirst ? 0 : extra, largeFirst ? small : large)) {
            std::fprintf(stderr, "a start-up failed\n");
            return 1;
        }
    }
    std::printf("%d runs; large hive: %d extra keys\n", runs, extra);
    std::printf("%-28s %12s %12s %8s\n", "median", "small hive", "large hive", "ratio");
    std::printf("%-28s %12.2f %12.2f %8.3f\n", "to the window, ms", Median(small.ms),
                Median(large.ms), Median(large.ms) / Median(small.ms));
    std::printf("%-28s %12.2f %12.2f %8.3f\n", "detection after it, ms", Median(small.detect),
                Median(large.detect), Median(large.detect) / Median(small.detect));
    std::printf("%-28s %12.2f %12.2f %8.3f\n", "resident after, MiB", Median(small.rss),
                Median(large.rss), Median(large.rss) / Median(small.rss));
    std::printf("%-28s %12.2f %12.2f %8.3f\n", "peak resident, MiB", Median(small.hwm),
                Median(large.hwm), Median(large.hwm) / Median(small.hwm));
    return 0;
}
