// The look-ups detection makes (each catalogue row's value, and its fallback's), answered from
// a Wine prefix's system.reg and user.reg beside the menu's own hive reader on a hive of the
// same keys, cold (the indexes let go first) and cached, side by side in each run.
//   wine_registry_bench [runs] [keys]
// The generated system.reg (wine_prefix_text.h) has [keys] keys, default 9000, about 1.7 MB.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/registry/wine_prefix_text.h"
#include "platform/linux/hive/hive_read.h"
#include "platform/linux/wine/registry_read.h"

namespace fs = std::filesystem;
using namespace platform::linux_detail;

namespace {

// Creates the parent folders first, and writes in binary mode so the text, including the hives'
// \r\n line ends, reaches the file byte for byte.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
    // Both counts are clamped: runs is at least 1, keys at least 0, so a non-numeric argument
    // (atoi gives 0) means one run or no filler keys.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int keys = argc > 2 ? std::max(0, std::atoi(argv[2])) : 9000;

    std::string tmpl = (fs::temp_directory_path() / "wine_registry_bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        return 1;
    }
    const fs::path root = tmpl;
    // Each catalogue row gives up to two look-ups, its first and its fallback; rows without a key
    // add none.
    const std::vector<WineQuery> queries = CatalogueQueries();
    const WinePrefixText text = MakeWinePrefixText(queries, keys);
    Write(root / "prefix/system.reg", text.system);
    Write(root / "prefix/user.reg", text.user);
    Write(root / "hives/HKEY_LOCAL_MACHINE.reg", text.hklm);
    Write(root / "hives/HKEY_CURRENT_USER.reg", text.hkcu);

    // Only run 0 adds to found, and both readers add to it, so a full result is twice the number
    // of look-ups.
    int found = 0;
    const auto wine = [&](bool count) {
        const int n = LookUpInWinePrefix(root / "prefix", queries);
        found += count ? n : 0;
    };
    const auto hive = [&](bool count) {
        for (const WineQuery& q : queries) {
            const HiveLookup l = ReadFromHive(
                (root /
                 (q.machine ? "hives/HKEY_LOCAL_MACHINE.reg" : "hives/HKEY_CURRENT_USER.reg"))
                    .string(),
                q.machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER", q.levels, &q.name);
            found += count && l.valueFound ? 1 : 0;
        }
    };
    std::vector<double> wineCold, wineCached, hiveCold, hiveCached;
    // Runs 0 to runs, one more than counted: run 0 warms the page cache and does the counting.
    for (int r = 0; r <= runs; ++r) {
        const bool count = r == 0;
        // Both caches are dropped at the start of each run, so the first call of each reader
        // builds its indexes and the second reuses them.
        ForgetWineRegistryReads();
        ForgetHiveIndexes();
        double t0 = Now();
        wine(count);
        const double wc = Now() - t0;
        t0 = Now();
        wine(false);
        const double wk = Now() - t0;
        t0 = Now();
        hive(count);
        const double hc = Now() - t0;
        t0 = Now();
        hive(false);
        const double hk = Now() - t0;
        if (r == 0) {
            continue;  // the page cache warms
        }
        wineCold.push_back(wc);
        wineCached.push_back(wk);
        hiveCold.push_back(hc);
        hiveCached.push_back(hk);
    }
    // Reads the first field of /proc/loadavg, the one-minute load; 0 when the file is missing or
    // unreadable.
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) {
            load = 0;
        }
        std::fclose(f);
    }
    // Prints found / 2 as the count for each reader, which holds when both found the same number.
    std::printf(
        "system.reg: %ju bytes, %d keys; menu's hive: %ju bytes; %zu look-ups, %d of %zu "
        "found in each\n",
        static_cast<std::uintmax_t>(fs::file_size(root / "prefix/system.reg")), text.keys,
        static_cast<std::uintmax_t>(fs::file_size(root / "hives/HKEY_LOCAL_MACHINE.reg")),
        queries.size(), found / 2, queries.size());
    std::printf("%-28s %10s %10s\n", ("median of " + std::to_string(runs) + " runs").c_str(),
                "cold", "cached");
    std::printf("%-28s %8.2f ms %7.3f ms\n", "Wine's files", Median(wineCold) * 1e3,
                Median(wineCached) * 1e3);
    std::printf("%-28s %8.2f ms %7.3f ms\n", "the menu's own hive", Median(hiveCold) * 1e3,
                Median(hiveCached) * 1e3);
    std::printf("load average: %.2f\n", load);
    fs::remove_all(root);
    // Succeeds only if every look-up found its value in both readers: with 40 look-ups, found must
    // be 80.
    return found == static_cast<int>(2 * queries.size()) ? 0 : 1;
}
