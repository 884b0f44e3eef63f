// A fresh account for each process a benchmark starts.
#pragma once
#include <stdlib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/x_session.h"

// A fresh account for one process: its own home, configuration, data, cache, runtime and
// temporary folders, named by the environment variables the program and Qt read.
class Account {
  public:
    explicit Account(const std::filesystem::path& base) {
        static int count = 0;
        root_ = base / ("account" + std::to_string(++count));
        const char* const names[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                     "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
        const char* const dirs[] = {"home",        "home/.config", "home/.local/share",
                                    "home/.cache", "run",          "tmp"};
        for (int i = 0; i < 6; ++i) {
            std::filesystem::create_directories(root_ / dirs[i]);
            env_.emplace_back(names[i], (root_ / dirs[i]).string());
        }
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    }
    ~Account() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    // Starts the program in this account; the moment just before the spawn goes to started.
    pid_t Start(const std::string& binary, std::chrono::steady_clock::time_point& started) const {
        for (const auto& [name, value] : env_) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        started = std::chrono::steady_clock::now();
        return SpawnProgram({binary});
    }

  private:
    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::string>> env_;
};
