// Tests of the Windows build's own setup and program under Wine (a WineTest): the setup that
// the Windows build in VM_WINDOWS_BUILD made (the environment variable, else the build's
// setting; the test skips itself while it is missing), a prefix that trusts the maker's test
// server (Wine ignores SSL_CERT_FILE: the server's authority goes into the prefix's Root
// store), and no sound server.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "tests/internet/maker_server.h"
#include "tests/support/wine_test.h"

class InstalledWindowsMenuTest : public WineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The setup of this version that the Windows build made.
    std::filesystem::path setup_;
    MakerServer server_;
};
