/*
 * Makes the POSIX test tree: a mkdtemp folder under the system temporary folder, with subfolders
 * named by HOME, the XDG folders, TMPDIR and XDG_RUNTIME_DIR. Every environment change is kept in
 * env_. TearDown restores the environment before it deletes the tree, and both ends reset program
 * state.
 */
#include "tests/support/temp_tree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/program_state.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {
// The two tables pair by index: each variable names the folder at the same place.
const char* const kEnvNames[6] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME", "TMPDIR",          "XDG_RUNTIME_DIR"};
const char* const kEnvDirs[6] = {"home",        "home/.config", "home/.local/share",
                                 "home/.cache", "tmp",          "run"};
}  // namespace

void TempTreeTest::SetUp() {
    std::string tmpl = (fs::temp_directory_path() / "vmtest-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the string's own buffer is
    // passed.
    char* made = mkdtemp(tmpl.data());
    ASSERT_NE(made, nullptr);
    root_ = made;
    for (int i = 0; i < 6; ++i) {
        fs::create_directories(fs::path(root_) / kEnvDirs[i]);
        SetEnv(kEnvNames[i], Native(kEnvDirs[i]));
    }
    // The runtime folder is made owner-only (0700), as PulseSession's runtime folder must be.
    fs::permissions(fs::path(root_) / "run", fs::perms::owner_all);
    // TMPDIR is taken only when no one else may write it, whatever the umask of the run.
    fs::permissions(fs::path(root_) / "tmp", fs::perms::owner_all | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
    RefuseOutsideRequests();
    ResetProgramState();
}

void TempTreeTest::TearDown() {
    env_.Restore();
    std::error_code ec;
    // Tests may leave folders without write or search rights behind; give them back first.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symlinks are skipped so rights are never added to a folder outside the tree that a link
        // points at.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(root_, ec);
    ResetProgramState();
}

void TempTreeTest::SuppressDbusLeakReports() {
    WriteFile("lsan.supp", "leak:libdbus-1.so\n");
    SetEnv("LSAN_OPTIONS", "suppressions=" + Native("lsan.supp"));
}

std::string TempTreeTest::Native(const std::string& relative) const {
    // An empty relative path gives the root itself, with no trailing separator.
    return relative.empty() ? root_ : (fs::path(root_) / relative).string();
}

void TempTreeTest::WriteFile(const std::string& relative, const std::string& content) const {
    fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    // trunc replaces any earlier content; binary keeps line ends exactly as given.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string TempTreeTest::ReadFile(const std::string& relative) const {
    // A missing file gives an empty string, as the stream has nothing to copy.
    std::ifstream in(fs::path(root_) / relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempTreeTest::Exists(const std::string& relative) const {
    return fs::exists(fs::path(root_) / relative);
}

void TempTreeTest::MakeDirs(const std::string& relative) const {
    fs::create_directories(fs::path(root_) / relative);
}
