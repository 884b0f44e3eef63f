#include "tests/support/installed_windows_menu.h"

#include <cstdlib>
#include <vector>

#include "app/settings.h"
#include "internet/update_list.h"
#include "misc/text_utils.h"
#include "platform/common/registry_utf16.h"
#include "platform/linux/wine_registry_read.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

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

void InstalledWindowsMenuTest::SetUp() {
    WineTest::SetUp();
    if (IsSkipped()) {
        return;
    }
    const char* build = std::getenv("VM_WINDOWS_BUILD");
    setup_ = fs::path(build != nullptr && *build != '\0' ? build : VM_WINDOWS_BUILD) /
             SetupNameFor(WindowsProductNumber, FormatVersion(ProgramVersion));
    if (!fs::exists(setup_)) {
        GTEST_SKIP() << setup_
                     << " is missing: the Windows build makes it (scripts/test-windows.sh)";
    }
    // No sound server: the menu plays into silence.
    SetEnv("PULSE_SERVER", "unix:" + Native("no-pulse"));
    ASSERT_TRUE(MakePrefix()) << "wine could not make a prefix";
    ASSERT_TRUE(server_.Start()) << "the maker's test server did not start";
    ASSERT_TRUE(BuildWindowsProgram(VM_SOURCE_DIR "/tests/support/add_root_cert.cpp",
                                    "add_root_cert.exe", {"-municode", "-lcrypt32"}));
    ASSERT_TRUE(RunProgram({"wine", Native("add_root_cert.exe"), "add", "Z:" + server_.CaFile()}))
        << "the test authority could not be trusted";
}

void InstalledWindowsMenuTest::TearDown() {
    server_.Stop();
    WineTest::TearDown();
}

std::optional<std::string> InstalledWindowsMenuTest::UserValue(const std::string& key,
                                                               const std::string& name) const {
    const platform::linux_detail::HiveLookup found =
        platform::linux_detail::ReadFromWineFile(Native("prefix/user.reg"), Levels(key), &name);
    if (!found.valueFound) {
        return std::nullopt;
    }
    std::string text = platform::common::Utf16LeToUtf8(found.value.data);
    return text.substr(0, text.find('\0'));
}

bool InstalledWindowsMenuTest::UserKeyExists(const std::string& key) const {
    return platform::linux_detail::ReadFromWineFile(Native("prefix/user.reg"), Levels(key), nullptr)
        .keyFound;
}
