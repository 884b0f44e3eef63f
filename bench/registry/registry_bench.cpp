// Detection of the seventeen programs (as start-up runs it) against a plain reading of the
// hive files it consults, side by side in one run.
//   registry_bench [runs] [extra keys]
// A private tree holds an HKLM hive with every catalogue row installed plus [extra keys]
// unrelated keys (default 20000, about 3 MB, the size of a well-filled Windows prefix), and
// an HKCU hive; the executables exist. Each run times DetectProgram(1..17), which makes 22
// reads, and the reference: 22 reads of the HKLM file's bytes with std::ifstream. Each
// detection indexes the hive afresh (the index goes when detection ends), as start-up does;
// the resident size after each is printed beside the one before the first.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/registry/catalogue_hive.h"
#include "catalogue/catalogue.h"

namespace fs = std::filesystem;

namespace {

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int extra = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20000;

    std::string tmpl = (fs::temp_directory_path() / "registry_bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        return 1;
    }
    const fs::path root = tmpl;
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    const fs::path hives = root / "data/VelorinMenu/registry";

    WriteCatalogueHives(root, hives, extra);
    const std::uintmax_t size = fs::file_size(hives / "HKEY_LOCAL_MACHINE.reg");

    std::vector<double> detect;
    std::vector<double> detectCpu;
    std::vector<double> reference;
    double first = 0;
    int installed = 0;
    const long residentBefore = SelfStatusKiB("VmRSS:");
    long residentAfter = 0;
    for (int r = 0; r <= runs; ++r) {
        double t0 = Now();
        const double c0 = CpuNow();
        for (std::int16_t n = 1; n <= ProgramCount; ++n) {
            DetectProgram(n);
        }
        const double d = Now() - t0;
        const double cpu = CpuNow() - c0;
        residentAfter = std::max(residentAfter, SelfStatusKiB("VmRSS:"));
        if (r == 0) {
            first = d;
            for (std::int16_t n = 1; n <= ProgramCount; ++n) {
                installed += ProgramEntry[n].Path.empty() ? 0 : 1;
            }
            continue;
        }
        detect.push_back(d);
        detectCpu.push_back(cpu);
        t0 = Now();
        std::size_t bytes = 0;
        for (int k = 0; k < 22; ++k) {
            std::ifstream in(hives / "HKEY_LOCAL_MACHINE.reg", std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            bytes += ss.str().size();
        }
        reference.push_back(Now() - t0);
        if (bytes == 0) {
            return 1;
        }
    }
    std::printf("HKLM hive: %ju bytes, %d extra keys; %d of %d programs found\n", size, extra,
                installed, ProgramCount);
    std::printf("first detection:                      %8.2f ms\n", first * 1e3);
    std::printf("later detections, median:             %8.2f ms (CPU %.2f ms)\n",
                Median(detect) * 1e3, Median(detectCpu) * 1e3);
    std::printf("resident after detections, largest:   %+8.2f MiB (peak of the process %.2f MiB)\n",
                (residentAfter - residentBefore) / 1024.0, SelfStatusKiB("VmHWM:") / 1024.0);
    std::printf("reference, 22 plain reads, median:    %8.2f ms\n", Median(reference) * 1e3);
    std::printf("ratio detection / reference:          %8.2f\n",
                Median(detect) / Median(reference));
    fs::remove_all(root);
    return installed == ProgramCount ? 0 : 1;
}
