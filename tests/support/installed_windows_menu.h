// Tests of the Windows build's own setup and program under Wine (a WineTest): the setup that
// the Windows build in VM_WINDOWS_BUILD made (the environment variable, else the build's
// setting; the test skips itself while it is missing), a prefix that trusts the maker's test
// server (Wine ignores SSL_CERT_FILE: the server's authority goes into the prefix's Root
// store), no sound server, and the prefix's per-user registry as Wine saved it.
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

    // A text value of a key of HKCU ("Software\\...") in the prefix's user.reg; nothing when
    // it is not there. Wine saves the file when the prefix's programs have ended.
    std::optional<std::string> UserValue(const std::string& key, const std::string& name) const;
    bool UserKeyExists(const std::string& key) const;

    // The setup of this version that the Windows build made.
    std::filesystem::path setup_;
    MakerServer server_;
};
