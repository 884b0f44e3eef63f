/*
 * Readies each test of the installed Windows menu under Wine. It skips when the Windows setup is
 * missing and points sound at a server that does not exist. It then makes the prefix, starts the
 * test server and has the prefix trust the server's authority.
 */
#include "tests/support/installed_windows_menu.h"

#include "tests/support/windows_build_setup.h"
#include "tests/support/x_session.h"

void InstalledWindowsMenuTest::SetUp() {
    WineTest::SetUp();
    if (IsSkipped()) {
        return;
    }
    setup_ = WindowsBuildSetup();
    if (const std::string missing = MissingWindowsSetup(setup_); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    // No sound server: the menu plays into silence.
    SetEnv("PULSE_SERVER", "unix:" + Native("no-pulse"));
    ASSERT_TRUE(MakePrefix()) << "wine could not make a prefix";
    ASSERT_TRUE(server_.Start()) << "the maker's test server did not start";
    ASSERT_TRUE(BuildWindowsProgram(VM_SOURCE_DIR "/tests/support/add_root_cert.cpp",
                                    "add_root_cert.exe", {"-municode", "-lcrypt32"}));
    // Z: is how a program in Wine reaches a host path, so the server's CA file is read where it
    // lies.
    ASSERT_TRUE(RunProgram({"wine", Native("add_root_cert.exe"), "add", "Z:" + server_.CaFile()}))
        << "the test authority could not be trusted";
}

void InstalledWindowsMenuTest::TearDown() {
    server_.Stop();
    WineTest::TearDown();
}
