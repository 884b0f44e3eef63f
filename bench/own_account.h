// This benchmark process in an account of its own, for a start-up measured in-process.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

// A fresh home, configuration, data, temporary and runtime folder under a new temporary
// folder named after stem, set in the environment variables the program reads, with the
// sounds off (the greeting is not part of a start-up). Returns that folder, or an empty path
// when it cannot be made.
inline std::filesystem::path EnterOwnAccount(const std::string& stem) {
    namespace fs = std::filesystem;
    std::string made = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (mkdtemp(made.data()) == nullptr) {
        return {};
    }
    const fs::path root = made;
    const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "XDG_RUNTIME_DIR"};
    const char* dirs[] = {"home", "home/.config", "home/.local/share", "tmp", "run"};
    for (int i = 0; i < 5; ++i) {
        fs::create_directories(root / dirs[i]);
        setenv(names[i], (root / dirs[i]).c_str(), 1);
    }
    fs::permissions(root / "run", fs::perms::owner_all);
    fs::create_directories(root / "home/.config/VelorinMenu");
    std::ofstream(root / "home/.config/VelorinMenu/VelorinMenu.cfg")
        << "[Velorin Menu]\r\nPlaySnds=NO\r\n";
    return root;
}
