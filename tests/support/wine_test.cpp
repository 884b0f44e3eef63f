/*
 * Implements the Wine test fixture. The whole suite shares one X session, started before the first
 * test and stopped after the last. Each test's SetUp checks that the tools exist and points Wine's
 * environment at the tree's prefix, and TearDown ends that prefix's wineserver before the tree is
 * removed. The build helpers run external tools through RunProgram. The registry readers parse the
 * prefix's user.reg directly, so they see only what Wine has already saved.
 */
#include "tests/support/wine_test.h"

#include <filesystem>

#include "platform/common/utf16.h"
#include "platform/linux/desktop/spawn.h"
#include "platform/linux/wine/registry_read.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {
// SetUp looks for the compiler under exactly this name on PATH, and BuildWindowsProgram calls it
// by the same name.
constexpr const char* kMingw = "x86_64-w64-mingw32-g++-posix";
}  // namespace

void WineTest::SetUpTestSuite() {
    ASSERT_TRUE(Session().Start()) << "Xvfb and openbox are needed";
}

void WineTest::TearDownTestSuite() {
    Session().Stop();
}

// A function-local static gives the suite one session, built on first use; its destructor calls
// Stop at process exit.
XSession& WineTest::Session() {
    static XSession session;
    return session;
}

void WineTest::SetUp() {
    TempTreeTest::SetUp();
    for (const char* tool : {"wine", "wineserver", "makensis", kMingw}) {
        if (platform::linux_detail::ResolveProgram(tool).empty()) {
            // GTEST_SKIP returns from SetUp here, so the Wine variables are never set and
            // usesWine_ stays false.
            GTEST_SKIP() << tool
                         << " is missing: Wine, NSIS and mingw-w64 come from "
                            "scripts/install-deps.sh";
        }
    }
    // Wine names files on the Unix side in the locale's character set: without UTF-8 a file
    // such as Languages\Español.lng cannot be made. makensis reads such names by it too.
    SetEnv("LC_ALL", "C.UTF-8");
    SetEnv("WINEPREFIX", Native("prefix"));
    SetEnv("WINEDEBUG", "-all");
    // No Mono or Gecko to offer, and no desktop entries written for what the tests install.
    SetEnv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
    // Set last, so TearDown calls wineserver only when WINEPREFIX already names this test's
    // prefix.
    usesWine_ = true;
}

void WineTest::TearDown() {
    if (usesWine_) {
        // This test's own prefix only (WINEPREFIX names it).
        RunProgram({"wineserver", "-k"});
    }
    TempTreeTest::TearDown();
}

bool WineTest::MakePrefix() {
    // The wait after wineboot makes sure the prefix's registry files are on disk when this
    // returns.
    return RunProgram({"wine", "wineboot", "--init"}) && WaitForWine();
}

bool WineTest::WaitForWine() {
    return RunProgram({"wineserver", "-w"});
}

bool WineTest::BuildWindowsProgram(const std::string& source, const std::string& exe,
                                   const std::vector<std::string>& flags) {
    std::error_code error;
    // Errors are swallowed here; a folder that cannot be made shows up as the compiler failing.
    fs::create_directories(fs::path(Native(exe)).parent_path(), error);
    std::vector<std::string> command = {kMingw, "-std=c++20", "-O1", "-static",
                                        "-o",   Native(exe),  source};
    // Extra flags go after the source, so {"-mwindows"} ends the command with "... -o EXE SOURCE
    // -mwindows".
    command.insert(command.end(), flags.begin(), flags.end());
    return RunProgram(command);
}

bool WineTest::BuildInstaller(const std::string& script, const std::vector<std::string>& defines) {
    std::vector<std::string> command = {"makensis", "-V2"};
    command.insert(command.end(), defines.begin(), defines.end());
    command.push_back(script);
    return RunProgram(command);
}

std::string WineTest::UserFolder() const {
    std::error_code error;
    // Returns the first real folder under users that is neither Public nor a symlink. The error
    // code turns a missing users folder into an empty result instead of an exception.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(Native(DriveC("users")), error)) {
        const std::string name = entry.path().filename().string();
        if (name != "Public" && entry.is_directory() && !entry.is_symlink()) {
            return DriveC("users/" + name);
        }
    }
    return "";
}

namespace {

// Splits at each backslash: "Software\A\B" gives {"Software", "A", "B"}. A key without backslashes
// gives one level, and an empty key gives {""}.
std::vector<std::string> Levels(const std::string& key) {
    std::vector<std::string> levels;
    std::size_t start = 0;
    for (std::size_t end; (end = key.find('\\', start)) != std::string::npos; start = end + 1) {
        levels.push_back(key.substr(start, end - start));
    }
    levels.push_back(key.substr(start));
    return levels;
}

}  // namespace

std::optional<std::string> WineTest::UserValue(const std::string& key,
                                               const std::string& name) const {
    const platform::linux_detail::HiveLookup found =
        platform::linux_detail::ReadFromWineFile(Native("prefix/user.reg"), Levels(key), &name);
    if (!found.valueFound) {
        return std::nullopt;
    }
    // The value's bytes are UTF-16LE. After conversion, the text is cut at the first NUL, so "abc"
    // stored with its terminator comes back as "abc".
    std::string text = platform::common::Utf16LeToUtf8(found.value.data);
    return text.substr(0, text.find('\0'));
}

bool WineTest::UserKeyExists(const std::string& key) const {
    // No value name is passed, and only keyFound is read from the result.
    return platform::linux_detail::ReadFromWineFile(Native("prefix/user.reg"), Levels(key), nullptr)
        .keyFound;
}
