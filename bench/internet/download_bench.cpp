// Download throughput: DownloadFile (1024-byte blocks, a progress label attached, the event
// hook called after every block) against the curl command fetching the same file from the
// same loopback server through the same proxy, alternating, in one run.
//
//   download_bench [MiB] [rounds]      (defaults: 100 MiB, 5 rounds)
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_values.h"
#include "internet/internet.h"
#include "lang/messages.h"
#include "misc/do_events.h"
#include "platform/paths.h"
#include "platform/progress_label.h"
#include "tests/internet/maker_server.h"

namespace fs = std::filesystem;

namespace {

// Times DownloadFile against curl over plain and TLS connections through the loopback server's
// proxy. main starts MakerServer, writes big.bin into its www folder, and sets the globals
// DownloadFile reads: temp folder, progress message, label, version text, size and event hook.
// Then, for each scheme, it runs alternating rounds, and each round counts only if the downloaded
// file has the full size. It prints per-round figures, then median and best throughput and the
// average CPU per download. LastTextLabel keeps only the latest progress text and counts repaints,
// and both are printed at the very end.
class LastTextLabel : public platform::ProgressLabel {
  public:
    void SetText(const std::string& text) override { last = text; }
    void Repaint() override { ++repaints; }
    std::string last;
    long repaints = 0;
};

// User plus system CPU seconds of this process, or of its finished children.
double CpuSeconds(int who) {
    // Only the user and system fields are summed, each split into whole seconds plus microseconds
    // divided by a million.
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long mib = argc > 1 ? std::atol(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // The file is mib blocks of one MiB each, so its size matches this byte count exactly.
    const std::size_t size = static_cast<std::size_t>(mib) * 1024 * 1024;

    MakerServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "the test server did not start\n");
        return 1;
    }
    {
        // A fixed pattern, for example byte 8 is (8*131)>>3 = 131, so the content is the same on
        // every run without drawing random numbers.
        std::string block(1 << 20, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<char>((i * 131) >> 3);
        }
        fs::create_directories(server.Folder() + "/www");
        std::ofstream out(server.Folder() + "/www/big.bin", std::ios::binary);
        for (long i = 0; i < mib; ++i) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    const std::string work = server.Folder() + "/out";
    fs::create_directories(work);
    fs::permissions(work, fs::perms::owner_all);

    // DownloadFile is given TempFolder + "\\ours.bin" in module form, and the result is checked at
    // work + "/ours.bin", so this must name the same folder as work.
    TempFolder = platform::ToModulePath(work);
    // One message record with three placeholders, so the label receives a full progress text built
    // from the version and both sizes set below.
    Messages = {MessageRecord{}, MessageRecord{8, "Downloading version %1\n%2 of %3 bytes"}};
    MessageCount = 1;
    LastTextLabel label;
    DownloadProgressLabel = &label;
    UpdateVersionText = "1.03.00";
    UpdateSize = static_cast<std::int32_t>(size);
    // An empty hook, so the call after every block costs only the call itself.
    SetDoEventsHook([] {});

    const std::string proxy = "http://127.0.0.1:" + std::to_string(server.Port());
    std::printf("%ld MiB from the loopback server through its proxy, %d rounds\n", mib, rounds);
    std::printf("%-8s %-14s %10s %10s\n", "scheme", "client", "seconds", "MiB/s");
    for (const char* scheme : {"http", "https"}) {
        const std::string url = std::string(scheme) + "://" + MakerHost + "/big.bin";
        // Curl writes curl.bin into the same folder, goes through the same proxy, and trusts the
        // same CA file as the server's certificate, so both clients see the same path.
        const std::string command = "curl -s -o '" + work + "/curl.bin' -x " + proxy +
                                    " --cacert '" + server.CaFile() + "' " + url;
        std::vector<double> ours;
        std::vector<double> theirs;
        double oursCpu = 0;
        double theirsCpu = 0;
        auto runOurs = [&] {
            fs::remove(work + "/ours.bin");
            // DownloadFile runs in this process, so its CPU is the change in RUSAGE_SELF around
            // the call.
            const double cpu = CpuSeconds(RUSAGE_SELF);
            const auto start = std::chrono::steady_clock::now();
            const bool ok = DownloadFile(url, TempFolder + "\\ours.bin");
            ours.push_back(Seconds(start));
            oursCpu += CpuSeconds(RUSAGE_SELF) - cpu;
            return ok && fs::file_size(work + "/ours.bin") == size;
        };
        auto runCurl = [&] {
            fs::remove(work + "/curl.bin");
            // Curl is a child that std::system waits for, so its CPU appears in RUSAGE_CHILDREN
            // only once it has finished and been reaped.
            const double cpu = CpuSeconds(RUSAGE_CHILDREN);
            const auto start = std::chrono::steady_clock::now();
            const int rc = std::system(command.c_str());
            theirs.push_back(Seconds(start));
            theirsCpu += CpuSeconds(RUSAGE_CHILDREN) - cpu;
            return rc == 0 && fs::file_size(work + "/curl.bin") == size;
        };
        for (int r = 0; r < rounds; ++r) {
            // Alternating who goes first, so neither always meets a cold or a busy disk.
            const bool ok = r % 2 == 0 ? runOurs() && runCurl() : runCurl() && runOurs();
            if (!ok) {
                std::fprintf(stderr, "a download failed\n");
                return 1;
            }
            std::printf("%-8s %-14s %10.3f %10.1f\n", scheme, "DownloadFile", ours.back(),
                        mib / ours.back());
            std::printf("%-8s %-14s %10.3f %10.1f\n", scheme, "curl", theirs.back(),
                        mib / theirs.back());
        }
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        // After sorting, index size/2 is the middle entry. With an even count it takes the upper
        // of the two middle ones; for example, 4 rounds give index 2, the third fastest time.
        const double medOurs = ours[ours.size() / 2];
        const double medCurl = theirs[theirs.size() / 2];
        // The ratio divides curl's time by DownloadFile's, which equals DownloadFile's throughput
        // over curl's, so a value above 1 means DownloadFile was faster.
        std::printf(
            "%-8s median of %d: DownloadFile %.1f MiB/s, curl %.1f MiB/s, ratio %.2f; "
            "best: %.1f against %.1f MiB/s, ratio %.2f\n",
            scheme, rounds, mib / medOurs, mib / medCurl, medCurl / medOurs, mib / ours.front(),
            mib / theirs.front(), theirs.front() / ours.front());
        std::printf("%-8s CPU seconds per download: DownloadFile %.3f, curl %.3f\n", scheme,
                    oursCpu / rounds, theirsCpu / rounds);
    }
    std::printf("last progress text: %s (%ld repaints)\n", label.last.c_str(), label.repaints);
    return 0;
}
