// Tests that run Windows programs under real Wine on a private X display (Xvfb and openbox,
// one for the suite), in a prefix of the test's own inside its temporary tree: the tools they
// need (a test skips itself when one is missing), Windows programs built with mingw-w64 and
// installers built with NSIS, and that prefix's wineserver ended afterwards. No other prefix
// is ever touched.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

class XSession;

class WineTest : public TempTreeTest {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static XSession& Session();

    // Skips the test when Wine, NSIS or mingw-w64 is missing; points WINEPREFIX at
    // "prefix" in the tree (HOME is the tree's, which Wine writes into as it makes a prefix),
    // in a UTF-8 locale.
    void SetUp() override;
    // Ends this prefix's wineserver (it flushes the registry files first).
    void TearDown() override;

    // Makes the prefix and waits until Wine has written it.
    bool MakePrefix();
    // Until every program of the prefix has ended and its registry files are saved.
    bool WaitForWine();
    // Builds one C++ source into a Windows program at a path relative to the tree, linked
    // statically (with a shared C++ runtime it would exit silently under Wine), with further
    // compiler flags ("-mwindows" for a program without a console).
    bool BuildWindowsProgram(const std::string& source, const std::string& exe,
                             const std::vector<std::string>& flags = {});
    // Runs makensis on a script, with "-DNAME=value" defines (in the UTF-8 locale that SetUp
    // chose: makensis crashes on non-ASCII file names in the C locale).
    bool BuildInstaller(const std::string& script, const std::vector<std::string>& defines = {});

    // A path inside the prefix's drive C:, relative to the tree ("prefix/drive_c/...").
    static std::string DriveC(const std::string& path) { return "prefix/drive_c/" + path; }
    // The current user's folder in the prefix, relative to the tree ("prefix/drive_c/users/
    // NAME"); empty before the prefix exists.
    std::string UserFolder() const;
    // A text value of a key of HKCU ("Software\\...") in the prefix's user.reg; nothing when it
    // is not there. Wine saves the file when the prefix's programs have ended (WaitForWine).
    std::optional<std::string> UserValue(const std::string& key, const std::string& name) const;
    bool UserKeyExists(const std::string& key) const;

  private:
    bool usesWine_ = false;
};
