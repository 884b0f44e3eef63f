// Detection of the seventeen programs (as start-up runs it) against a plain reading of the
// hive files it consults, side by side in one run.
//   registry_bench [runs] [extra keys]
// A private tree holds an HKLM hive with every catalogue row installed plus [extra keys]
// unrelated keys (default 20000, about 3 MB, the size of a well-filled Windows prefix), and
// an HKCU hive; the executables exist. Each run times DetectProgram(1..17), which makes 22
// reads, and the reference: 22 reads of the HKLM file's bytes with std::ifstream. The first
// detection parses the hive; later ones reuse that parse while the bytes are unchanged.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/paths.h"
#include "tests/registry/hive_text.h"

namespace fs = std::filesystem;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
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

    HiveText lm("HKEY_LOCAL_MACHINE");
    HiveText cu("HKEY_CURRENT_USER");
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        const CatalogueRow& row = ProgramCatalogue[n - 1];
        const fs::path dir = root / "programs" / std::to_string(n);
        const std::string exe = row.first.executable ? row.first.executable : "prog.exe";
        Write(dir / exe, "MZ");
        const std::string folder = platform::ToModulePath(dir.string());
        const std::string value = row.first.executable ? folder : folder + "\\" + exe;
        (std::string(row.first.root) == "HKCU" ? cu : lm)
            .Key(row.first.key)
            .Text(row.first.valueName, value);
    }
    for (int i = 0; i < extra; ++i) {
        lm.Key("Software\\Vendor " + std::to_string(i % 100) + "\\Product " + std::to_string(i))
            .Text("InstallLocation", "C:\\Program Files\\Product " + std::to_string(i))
            .Line("\"Flags\"=dword:00000001");
    }
    Write(hives / "HKEY_LOCAL_MACHINE.reg", lm.Str());
    Write(hives / "HKEY_CURRENT_USER.reg", cu.Str());
    const std::uintmax_t size = fs::file_size(hives / "HKEY_LOCAL_MACHINE.reg");

    std::vector<double> detect;
    std::vector<double> reference;
    double first = 0;
    int installed = 0;
    for (int r = 0; r <= runs; ++r) {
        double t0 = Now();
        for (std::int16_t n = 1; n <= ProgramCount; ++n) {
            DetectProgram(n);
        }
        const double d = Now() - t0;
        if (r == 0) {
            first = d;
            for (std::int16_t n = 1; n <= ProgramCount; ++n) {
                installed += ProgramEntry[n].Path.empty() ? 0 : 1;
            }
            continue;
        }
        detect.push_back(d);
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
    std::printf("first detection (parses the hive):   %8.2f ms\n", first * 1e3);
    std::printf("later detections, median:             %8.2f ms\n", Median(detect) * 1e3);
    std::printf("reference, 22 plain reads, median:    %8.2f ms\n", Median(reference) * 1e3);
    std::printf("ratio detection / reference:          %8.2f\n",
                Median(detect) / Median(reference));
    fs::remove_all(root);
    return installed == ProgramCount ? 0 : 1;
}
