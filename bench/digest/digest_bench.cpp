// FileDigest against md5sum on the same 256 MiB file, side by side in one run.
//   digest_bench [runs] [folder]
// The file is written into folder (default: the temporary folder), read once so that both
// contenders find it in the page cache, and deleted at the end. Each run times md5sum and
// FileDigest (once without a progress label, once with one attached, as the program runs)
// and prints the throughput of each; the last lines give the medians and the median ratio.
#include <sys/wait.h>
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
#include "digest/file_digest.h"
#include "platform/paths.h"
#include "platform/progress_label.h"

namespace {

constexpr std::size_t kFileSize = 256u << 20;

std::string RunMd5sum(const std::string& native) {
    const std::string command = "md5sum '" + native + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    char line[256] = {};
    std::string digest;
    if (std::fgets(line, sizeof line, pipe) != nullptr) {
        digest.assign(line, std::min<std::size_t>(32, std::char_traits<char>::length(line)));
    }
    pclose(pipe);
    for (char& c : digest) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return digest;
}

// The label the window attaches: here it only counts what it is given.
class CountingLabel : public platform::ProgressLabel {
  public:
    void SetText(const std::string&) override { ++texts; }
    void Repaint() override {}
    int texts = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    const std::string native = (folder / ("digest_bench_" + std::to_string(getpid()))).string();
    const std::string path = platform::ToModulePath(native);

    {
        std::vector<char> data(kFileSize);
        std::uint32_t x = 12345;
        for (char& c : data) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        std::ofstream out(native, std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", native.c_str());
            return 1;
        }
    }
    const std::string reference = RunMd5sum(native);  // also fills the page cache
    if (FileDigest(path) != reference || reference.size() != 32) {
        std::fprintf(stderr, "digests differ: FileDigest %s, md5sum %s\n", FileDigest(path).c_str(),
                     reference.c_str());
        std::filesystem::remove(native);
        return 1;
    }

    const double mb = static_cast<double>(kFileSize) / 1e6;
    std::vector<double> md5sumRate, plainRate, labelRate, plainRatio, labelRatio;
    CountingLabel label;
    std::printf("%d runs over %zu MiB; MB/s (10^6 bytes per second)\n", runs, kFileSize >> 20);
    std::printf("%4s %10s %12s %12s %8s %8s\n", "run", "md5sum", "FileDigest", "with label",
                "ratio", "ratio*");
    for (int run = 1; run <= runs; ++run) {
        double t = Now();
        const bool sameA = RunMd5sum(native) == reference;
        const double md5sumSeconds = Now() - t;

        DigestProgressLabel = nullptr;
        t = Now();
        const bool sameB = FileDigest(path) == reference;
        const double plainSeconds = Now() - t;

        DigestProgressLabel = &label;
        t = Now();
        const bool sameC = FileDigest(path) == reference;
        const double labelSeconds = Now() - t;
        DigestProgressLabel = nullptr;

        if (!sameA || !sameB || !sameC) {
            std::fprintf(stderr, "run %d: a digest differs\n", run);
            std::filesystem::remove(native);
            return 1;
        }
        md5sumRate.push_back(mb / md5sumSeconds);
        plainRate.push_back(mb / plainSeconds);
        labelRate.push_back(mb / labelSeconds);
        plainRatio.push_back(md5sumSeconds / plainSeconds);
        labelRatio.push_back(md5sumSeconds / labelSeconds);
        std::printf("%4d %10.1f %12.1f %12.1f %8.3f %8.3f\n", run, md5sumRate.back(),
                    plainRate.back(), labelRate.back(), plainRatio.back(), labelRatio.back());
    }
    std::printf("%4s %10.1f %12.1f %12.1f %8.3f %8.3f\n", "med", Median(md5sumRate),
                Median(plainRate), Median(labelRate), Median(plainRatio), Median(labelRatio));
    std::printf(
        "ratio = FileDigest throughput / md5sum throughput; ratio* with a label "
        "attached (%d progress texts in all)\n",
        label.texts);
    std::filesystem::remove(native);
    return 0;
}
