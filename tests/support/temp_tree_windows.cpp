// The Windows flavour of the temporary tree: TEMP and TMP, the profile (USERPROFILE) and the
// application-data folder point into it. SHGetFolderPath finds the latter through the user's
// "User Shell Folders" key, not through a variable: the fixture sets that value for the test
// and puts back what was there. The folders have the names of the POSIX tree, so a test that
// names "tmp" or "home/.config" means the same folder on both systems.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/program_state.h"
#include "platform/paths.h"
#include "platform/win32/wide_text.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

const wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t kAppData[] = L"AppData";

const char* const kEnvNames[5] = {"USERPROFILE", "APPDATA", "LOCALAPPDATA", "TEMP", "TMP"};
const char* const kEnvDirs[5] = {"home", "home/.config", "home/.local/share", "tmp", "tmp"};

// The user's AppData value as it was before the test: its type and bytes, or none.
struct SavedValue {
    bool had = false;
    DWORD type = 0;
    std::string data;
};
SavedValue savedAppData;

void SetAppDataFolder(const std::wstring& folder) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot open User Shell Folders";
        return;
    }
    DWORD size = 0;
    savedAppData = {};
    if (RegQueryValueExW(key, kAppData, nullptr, &savedAppData.type, nullptr, &size) ==
        ERROR_SUCCESS) {
        savedAppData.had = true;
        savedAppData.data.resize(size);
        RegQueryValueExW(key, kAppData, nullptr, nullptr,
                         reinterpret_cast<BYTE*>(savedAppData.data.data()), &size);
        savedAppData.data.resize(size);
    }
    RegSetValueExW(key, kAppData, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void RestoreAppDataFolder() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return;
    }
    if (savedAppData.had) {
        RegSetValueExW(key, kAppData, 0, savedAppData.type,
                       reinterpret_cast<const BYTE*>(savedAppData.data.data()),
                       static_cast<DWORD>(savedAppData.data.size()));
    } else {
        RegDeleteValueW(key, kAppData);
    }
    RegCloseKey(key);
}

// The program's texts are UTF-8; a path made from a narrow string would be read in the ANSI
// code page, so the tree's paths are made from UTF-16.
fs::path PathOf(const std::string& utf8) {
    return fs::path(platform::win32::Widen(utf8));
}

}  // namespace

void TempTreeTest::SetUp() {
    // A fresh folder of a random name in the run's own temporary folder.
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        fs::path candidate = base / ("vmtest-" + std::to_string(random() % 1000000000u));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            root_ = platform::win32::Narrow(candidate.make_preferred().wstring());
        }
    }
    ASSERT_FALSE(root_.empty());
    for (int i = 0; i < 5; ++i) {
        MakeDirs(kEnvDirs[i]);
        SetEnv(kEnvNames[i], Native(kEnvDirs[i]));
    }
    SetAppDataFolder(platform::win32::Widen(Native("home/.config")));
    RefuseOutsideRequests();
    ResetProgramState();
}

void TempTreeTest::TearDown() {
    env_.Restore();
    RestoreAppDataFolder();
    std::error_code ec;
    // Files a test made read-only would stop the removal: give them back their write right.
    for (auto it = fs::recursive_directory_iterator(PathOf(root_), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(PathOf(root_), ec);
    ResetProgramState();
}

void TempTreeTest::SuppressDbusLeakReports() {}

std::string TempTreeTest::Native(const std::string& relative) const {
    if (relative.empty()) {
        return root_;
    }
    std::string path = root_ + "\\" + relative;
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

void TempTreeTest::WriteFile(const std::string& relative, const std::string& content) const {
    const fs::path p = PathOf(Native(relative));
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    EXPECT_TRUE(out.flush().good()) << "cannot write " << relative;
}

std::string TempTreeTest::ReadFile(const std::string& relative) const {
    std::ifstream in(PathOf(Native(relative)), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempTreeTest::Exists(const std::string& relative) const {
    return fs::exists(PathOf(Native(relative)));
}

void TempTreeTest::MakeDirs(const std::string& relative) const {
    std::error_code ec;
    fs::create_directories(PathOf(Native(relative)), ec);
    EXPECT_FALSE(ec) << "cannot make " << relative;
}
