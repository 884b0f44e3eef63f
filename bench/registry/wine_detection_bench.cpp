// Detection of the seventeen programs, as start-up runs it (DetectProgram 1 to 17, through the
// registry store's layers, paths resolved into the prefix, files checked), over a real Wine
// prefix: cold (the first detection of a start-up, every index built) and cached (every
// index kept from a detection just before), then cold again with three prefixes found, the
// real one and two copies of its registry files in ~/.wine and a winetricks prefix.
//   wine_detection_bench PREFIX [runs]
// PREFIX is a prefix Wine made (wine wineboot --init), with programs installed or not; it is
// only read. HOME is a private folder, so no other prefix of the account is found.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "catalogue/catalogue.h"

namespace fs = std::filesystem;

namespace {

// One detection of all programs; its time. The last one lets every kept index go.
double DetectAll() {
    const double t0 = Now();
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        DetectProgram(n);
    }
    return Now() - t0;
}

// A copy of a prefix's registry files with a drive C of its own (empty): what discovery
// accepts as a prefix.
void CopyRegistryFiles(const fs::path& from, const fs::path& to) {
    fs::create_directories(to / "dosdevices");
    fs::create_directories(to / "drive_c");
    fs::create_symlink("../drive_c", to / "dosdevices/c:");
    for (const char* name : {"system.reg", "user.reg", "userdef.reg"}) {
        fs::copy_file(from / name, to / name);
    }
}

struct Figures {
    double cold;
    double cached;
    int found;
};

Figures Measure(int runs) {
    std::vector<double> cold, cached;
    int found = 0;
    for (int r = 0; r <= runs; ++r) {
        const double c = DetectAll();
        // The same reads with every index kept: all but the last program first, as the
        // last one lets them go.
        for (std::int16_t n = 1; n < ProgramCount; ++n) {
            DetectProgram(n);
        }
        const double k = DetectAll();
        if (r == 0) {
            for (std::int16_t n = 1; n <= ProgramCount; ++n) {
                found += ProgramEntry[n].Path.empty() ? 0 : 1;
            }
            continue;  // the page cache warms
        }
        cold.push_back(c);
        cached.push_back(k);
    }
    return {Median(cold), Median(cached), found};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !fs::is_regular_file(fs::path(argv[1]) / "system.reg")) {
        std::fprintf(stderr, "usage: wine_detection_bench PREFIX [runs]\n");
        return 2;
    }
    const fs::path prefix = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;

    std::string tmpl = (fs::temp_directory_path() / "wine_detection_bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        return 1;
    }
    const fs::path root = tmpl;
    setenv("HOME", (root / "home").c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        unsetenv(name);
    }
    setenv("WINEPREFIX", prefix.c_str(), 1);
    fs::create_directories(root / "home");

    const Figures one = Measure(runs);
    CopyRegistryFiles(prefix, root / "home/.wine");
    CopyRegistryFiles(prefix, root / "home/.local/share/wineprefixes/copy");
    const Figures three = Measure(runs);

    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) {
            load = 0;
        }
        std::fclose(f);
    }
    std::printf("system.reg: %ju bytes, user.reg: %ju bytes; %d of %d programs found\n",
                static_cast<std::uintmax_t>(fs::file_size(prefix / "system.reg")),
                static_cast<std::uintmax_t>(fs::file_size(prefix / "user.reg")), one.found,
                ProgramCount);
    std::printf("%-28s %10s %10s\n", ("median of " + std::to_string(runs) + " runs").c_str(),
                "cold", "cached");
    std::printf("%-28s %8.2f ms %7.3f ms\n", "one prefix", one.cold * 1e3, one.cached * 1e3);
    std::printf("%-28s %8.2f ms %7.3f ms\n", "three prefixes", three.cold * 1e3,
                three.cached * 1e3);
    std::printf("load average: %.2f\n", load);
    fs::remove_all(root);
    return one.found == three.found ? 0 : 1;
}
