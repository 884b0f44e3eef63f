// The start-up with 0, 1 and 3 Wine prefixes of real size (a generated system.reg of Wine's own
// form, 9,000 keys, 1.67 MB, each), each start in a process of its own, offscreen, sounds off,
// every request refused at once: the time to the emblem (MainLoadWindow), to the first open
// panel (detection, then the press that opens it), and the check the press makes when the
// panel opens again with nothing changed (a look at each registry file read).
//   prefix_startup_bench [runs]
// Prints the medians of each figure for each count of prefixes, and the added time of each
// prefix beside the start-up without one.
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "bench/registry/wine_prefix_text.h"
#include "platform/form.h"
#include "window/placement.h"

namespace fs = std::filesystem;

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void MakePrefix(const fs::path& folder, const WinePrefixText& text) {
    fs::create_directories(folder / "dosdevices");
    fs::create_directories(folder / "drive_c");
    fs::create_symlink("../drive_c", folder / "dosdevices/c:");
    WriteBenchFile(folder / "system.reg", text.system);
    WriteBenchFile(folder / "user.reg", text.user);
}

// One start-up with `prefixes` prefixes; prints "emblem-ms panel-ms reopen-ms".
int Child(int argc, char** argv, int prefixes) {
    const std::string root = EnterOwnAccount("prefix_startup").string();
    if (root.empty()) {
        return 1;
    }
    // $WINEPREFIX, ~/.wine and a winetricks prefix, in the order discovery finds them.
    const fs::path places[3] = {fs::path(root) / "prefix", fs::path(root) / "home/.wine",
                                fs::path(root) / "home/.local/share/wineprefixes/p"};
    unsetenv("WINEPREFIX");
    const WinePrefixText text = MakeWinePrefixText(CatalogueQueries(), 9000);
    for (int i = 0; i < prefixes; ++i) {
        MakePrefix(places[i], text);
    }
    if (prefixes > 0) {
        setenv("WINEPREFIX", places[0].c_str(), 1);
    }
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    setenv("https_proxy", "http://127.0.0.1:1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(Quiet);
    {
        auto application = platform::CreateFormApplication(argc, argv);
        ResetProgramState();
        MainWindow window(*application);
        const double t0 = Now();
        MainLoadWindow();
        const double t1 = Now();
        DetectPrograms();
        DetectProgramsAgainIfChanged();
        ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
        const double t2 = Now();
        ShapeMouseDown(1, platform::LeftButton, 0, 0, 0);
        std::vector<double> reopen;
        for (int i = 0; i < 200; ++i) {
            const double r0 = Now();
            DetectProgramsAgainIfChanged();
            reopen.push_back(Now() - r0);
        }
        std::printf("%.3f %.3f %.4f\n", (t1 - t0) * 1e3, (t2 - t0) * 1e3, Median(reopen) * 1e3);
    }
    fs::remove_all(root);
    return 0;
}

struct Figures {
    std::vector<double> emblem, panel, reopen;
};

bool RunChild(const char* self, int prefixes, Figures& f) {
    const std::string command = std::string("'") + self + "' child " + std::to_string(prefixes);
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return false;
    }
    double emblem = 0, panel = 0, reopen = 0;
    const bool read = std::fscanf(p, "%lf %lf %lf", &emblem, &panel, &reopen) == 3;
    const bool ok = pclose(p) == 0 && read;
    if (ok) {
        f.emblem.push_back(emblem);
        f.panel.push_back(panel);
        f.reopen.push_back(reopen);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "child") {
        return Child(argc, argv, std::atoi(argv[2]));
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const std::string selfPath = fs::read_symlink("/proc/self/exe").string();
    const int counts[3] = {0, 1, 3};
    Figures figures[3], warm;
    for (int count : counts) {
        if (!RunChild(selfPath.c_str(), count, warm)) {  // uncounted: the page cache warms
            std::fprintf(stderr, "a start-up failed\n");
            return 1;
        }
    }
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int i = (k + r) % 3;  // each count goes first in turn
            if (!RunChild(selfPath.c_str(), counts[i], figures[i])) {
                std::fprintf(stderr, "a start-up failed\n");
                return 1;
            }
        }
    }
    std::printf("%d runs; medians in ms\n", runs);
    std::printf("%-10s %10s %14s %14s %16s\n", "prefixes", "to emblem", "to open panel",
                "added/prefix", "reopen, no change");
    const double base = Median(figures[0].panel);
    for (int i = 0; i < 3; ++i) {
        const double panel = Median(figures[i].panel);
        std::printf("%-10d %10.2f %14.2f %14.2f %16.4f\n", counts[i], Median(figures[i].emblem),
                    panel, counts[i] == 0 ? 0.0 : (panel - base) / counts[i],
                    Median(figures[i].reopen));
    }
    return 0;
}
