// StartProgram (a double fork, the program detached in a session apart) beside a plain
// posix_spawn and waitpid of the same program, side by side in each run.
//   shell_bench [runs] [resident MiB]
// The program started is /bin/true. fork copies the page tables of the whole process, so the
// bench first makes [resident MiB] (default 100, about what the menu holds with its window)
// resident. Times are until the call returns: for StartProgram, once the program has been
// executed; for the reference, once it has ended. Prints the medians and their ratio.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_figures.h"
#include "platform/shell.h"

extern char** environ;

namespace {

bool SpawnAndWait(const char* program) {
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::size_t mib = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 100;
    std::vector<char> resident(mib << 20);
    std::memset(resident.data(), 1, resident.size());

    const char* program = "/bin/true";
    std::vector<double> ours;
    std::vector<double> reference;
    for (int i = 0; i < runs; ++i) {
        double t = Now();
        if (!platform::StartProgram(program)) {
            std::fprintf(stderr, "StartProgram failed\n");
            return 1;
        }
        ours.push_back(Now() - t);
        t = Now();
        if (!SpawnAndWait(program)) {
            std::fprintf(stderr, "posix_spawn failed\n");
            return 1;
        }
        reference.push_back(Now() - t);
    }
    const double a = Median(ours) * 1e6;
    const double b = Median(reference) * 1e6;
    std::printf("resident %zu MiB, %d runs\n", mib, runs);
    std::printf("StartProgram (detached)      median %8.0f us\n", a);
    std::printf("posix_spawn + waitpid (ref)  median %8.0f us\n", b);
    std::printf("ratio %.2f\n", a / b);
    return resident.empty() || resident[resident.size() / 2] == 1 ? 0 : 1;
}
