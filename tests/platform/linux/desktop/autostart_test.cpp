// HKCU's Run key as the user's XDG autostart entries: writing a value makes an entry that
// desktop-file-validate accepts and that starts the program; reading gives the data back;
// deleting removes the entry.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/linux/desktop/autostart.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/support/temp_tree.h"

using namespace platform;

// Declared here so RunProgram can hand the spawned program this process's whole environment,
// including variables the tests set with SetEnv.
extern char** environ;

namespace {

// SetUp opens this key under HKEY_CURRENT_USER; values written to it are what the tests expect to
// appear as files in the autostart folder.
constexpr const char* kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// desktop-file-validate's verdict: empty when the file is valid without a warning.
std::string Validate(const std::string& nativePath) {
    // Builds the body of a single-quoted shell word: each embedded quote becomes '\'' (close,
    // escaped quote, reopen), so a path such as "it's" reaches the validator intact.
    std::string quoted;
    for (char c : nativePath) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    // stderr is merged into the pipe, so warnings count as well as errors: any output at all makes
    // the verdict non-empty.
    const std::string command = "desktop-file-validate '" + quoted + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "cannot run desktop-file-validate";
    }
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
        out += buf;
    }
    // pclose returns the wait status; a failing or abnormal exit is appended, so a silent failure
    // is never read as a valid file.
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out += "exit status " + std::to_string(status);
    }
    return out;
}

// Runs a program found on PATH with this process's environment and waits for it.
int RunProgram(std::vector<std::string> args) {
    // argv points into the strings of args, so args must outlive the spawn; the trailing nullptr
    // ends the list as exec requires.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0]. A spawn failure and an abnormal exit both give -1,
    // which no exit code (0 to 255) can equal.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test gets the Run key opened with create, set and query rights inside the temporary tree,
// whose home folder receives the autostart entries.
class Autostart : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRun, 0, "", REG_OPTION_NON_VOLATILE,
                                  KEY_CREATE_SUB_KEY | KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr,
                                  &run_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // Closed before the base TearDown removes the tree.
        RegCloseKey(run_);
        TempTreeTest::TearDown();
    }
    LONG Set(const char* name, const std::string& command) {
        // The size counts the terminating NUL, so the stored data is the command plus one '\0';
        // that is why the tests compare read-backs with command + '\0'.
        return RegSetValueExA(run_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                              static_cast<DWORD>(command.size() + 1));
    }
    LONG Query(const char* name, std::string& command) {
        // size starts as the buffer's capacity and comes back as the number of bytes returned, NUL
        // included, so that NUL stays in the string; on any failure the string is emptied.
        char buffer[1024] = {};
        DWORD size = sizeof buffer;
        const LONG s =
            RegQueryValueExA(run_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
        command = s == ERROR_SUCCESS ? std::string(buffer, size) : "";
        return s;
    }
    std::string Entry(const std::string& file) { return "home/.config/autostart/" + file; }
    // The Exec line of an entry.
    std::string ExecOf(const std::string& file) {
        const std::string text = ReadFile(Entry(file));
        // Looking for "\nExec=" matches only a key at the start of a line. The +6 skips those six
        // characters; with no newline after the value, the huge length makes substr take the rest
        // of the file.
        const auto at = text.find("\nExec=");
        return at == std::string::npos ? "" : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
    }

    HKEY run_ = nullptr;
};

}  // namespace

// The command is written in Module's form, while the Exec line must hold the Native path of the
// same file.
TEST_F(Autostart, AValueBecomesAValidEntryThatStartsTheProgram) {
    WriteFile("apps/menu/VelorinMenu.exe", "");
    const std::string command = Module("apps/menu/VelorinMenu.exe");
    ASSERT_EQ(Set("VelorinMenu", command), ERROR_SUCCESS);
    ASSERT_TRUE(Exists(Entry("VelorinMenu.desktop")));
    EXPECT_EQ(Validate(Native(Entry("VelorinMenu.desktop"))), "");
    EXPECT_EQ(ExecOf("VelorinMenu.desktop"), Native("apps/menu/VelorinMenu.exe"));
    std::string back;
    EXPECT_EQ(Query("VelorinMenu", back), ERROR_SUCCESS);
    EXPECT_EQ(back, command + '\0');
    // The hive is not involved.
    EXPECT_FALSE(Exists("home/.local/share/VelorinMenu/registry/HKEY_CURRENT_USER.reg"));
}

// Only the file without ".exe" exists, so the entry starts that file, yet the value still reads
// back exactly as written.
TEST_F(Autostart, AWindowsExeNameStartsTheLinuxExecutableBesideIt) {
    WriteFile("apps/VelorinMenu", "");
    const std::string command = Module("apps/VelorinMenu.exe");
    ASSERT_EQ(Set("VelorinMenu", command), ERROR_SUCCESS);
    EXPECT_EQ(ExecOf("VelorinMenu.desktop"), Native("apps/VelorinMenu"));
    std::string back;
    Query("VelorinMenu", back);
    EXPECT_EQ(back, command + '\0');  // the data as written, not the Linux name
}

TEST_F(Autostart, AwkwardPathsAndArgumentsAreQuotedSoTheEntryStaysValid) {
    // Every character here is one that the Exec quoting or the string escapes treat specially: $,
    // %, double quotes, backticks, parentheses and an apostrophe.
    const std::string folder = "apps/my $HOME 100% \"odd\" `x` (y) it's";
    WriteFile(folder + "/prog", "");
    const std::string command =
        "\"" + Module(folder + "/prog") + "\" /I \"two words\" 50% tail\\\\";
    ASSERT_EQ(Set("Odd", command), ERROR_SUCCESS);
    EXPECT_EQ(Validate(Native(Entry("Odd.desktop"))), "");
    std::string back;
    Query("Odd", back);
    EXPECT_EQ(back, command + '\0');
    // What the desktop will run: each argument once, unchanged.
    const std::string exec = ExecOf("Odd.desktop");
    EXPECT_NE(exec.find("\"two words\""), std::string::npos) << exec;
    // A literal percent sign is doubled in Exec so that it is not taken for a field code.
    EXPECT_NE(exec.find(" 50%% "), std::string::npos) << exec;
    EXPECT_NE(exec.find("\\\\$HOME"), std::string::npos) << exec;  // \$ after string unescaping

    // An unquoted program with blanks: the first existing file along the line.
    WriteFile("apps/two words/prog", "");
    ASSERT_EQ(Set("Plain", Module("apps/two words/prog") + " /I"), ERROR_SUCCESS);
    EXPECT_EQ(Validate(Native(Entry("Plain.desktop"))), "");
    // The resolved program path is quoted, and the rest of the line stays as its arguments.
    EXPECT_EQ(ExecOf("Plain.desktop"), "\"" + Native("apps/two words/prog") + "\" /I");
}

// The names are encoded: a leading '.' and each '/' become %2E and %2F, so "../../evil" gives
// "%2E.%2F..%2Fevil.desktop". No file lands outside the folder or is hidden, and the original name
// still queries.
TEST_F(Autostart, ValueNamesCannotLeaveTheAutostartFolder) {
    WriteFile("apps/prog", "");
    ASSERT_EQ(Set("../../evil", Module("apps/prog")), ERROR_SUCCESS);
    ASSERT_EQ(Set(".hidden", Module("apps/prog")), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Native("home/.config/autostart"))) {
        names.push_back(e.path().filename().string());
    }
    // Directory order is unspecified, hence the sort before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"%2E.%2F..%2Fevil.desktop", "%2Ehidden.desktop"}));
    EXPECT_EQ(Validate(Native(Entry("%2E.%2F..%2Fevil.desktop"))), "");
    std::string back;
    EXPECT_EQ(Query("../../evil", back), ERROR_SUCCESS);
}

// A second spelling of the name updates the first spelling's file rather than adding one. A delete
// in any case removes it, and the next delete reports ERROR_FILE_NOT_FOUND.
TEST_F(Autostart, NamesMatchWithoutRegardToCaseAndDeletingRemovesTheEntry) {
    WriteFile("apps/a", "");
    WriteFile("apps/b", "");
    ASSERT_EQ(Set("VelorinMenu", Module("apps/a")), ERROR_SUCCESS);
    ASSERT_EQ(Set("VELORINMENU", Module("apps/b")), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(Entry("VELORINMENU.desktop")));
    EXPECT_EQ(ExecOf("VelorinMenu.desktop"), Native("apps/b"));
    EXPECT_EQ(RegDeleteValueA(run_, "velorinmenu"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(Entry("VelorinMenu.desktop")));
    EXPECT_EQ(RegDeleteValueA(run_, "VelorinMenu"), ERROR_FILE_NOT_FOUND);
    std::string back;
    EXPECT_EQ(Query("VelorinMenu", back), ERROR_FILE_NOT_FOUND);
}

// Field codes such as %U are dropped from the command read back, and slashes turn into
// backslashes.
TEST_F(Autostart, EntriesMadeByOthersReadAsTheirCommand) {
    WriteFile(Entry("tool.desktop"),
              "[Desktop Entry]\nType=Application\nName=Tool\n"
              "Exec=\"/opt/my tool/run\" --flag %U\n");
    WriteFile(Entry("off.desktop"),
              "[Desktop Entry]\nType=Application\nName=Off\nExec=/bin/true\nHidden=true\n");
    std::string back;
    EXPECT_EQ(Query("tool", back), ERROR_SUCCESS);
    EXPECT_EQ(back, std::string("\"\\opt\\my tool\\run\" --flag") + '\0');
    EXPECT_EQ(Query("off", back), ERROR_FILE_NOT_FOUND);  // hidden counts as removed
}

// With WINEPREFIX unset, a drive-letter path names no Linux file, so the write fails and no entry
// appears.
TEST_F(Autostart, APathWithoutLinuxMeaningIsRefused) {
    unsetenv("WINEPREFIX");
    EXPECT_EQ(Set("Win", "C:\\Program Files\\X\\X.exe"), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(Exists(Entry("Win.desktop")));
}

// Data that is not a string stays in the hive as an ordinary value and makes no entry.
TEST_F(Autostart, OtherValueTypesUnderRunStayInTheHive) {
    const BYTE dw[] = {1, 0, 0, 0};
    ASSERT_EQ(RegSetValueExA(run_, "Flag", 0, REG_DWORD, dw, 4), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 4;
    BYTE out[4] = {};
    EXPECT_EQ(RegQueryValueExA(run_, "Flag", nullptr, &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_FALSE(Exists("home/.config/autostart/Flag.desktop"));
    EXPECT_EQ(RegDeleteValueA(run_, "Flag"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(run_, "Flag"), ERROR_FILE_NOT_FOUND);
}

// VM_AUTORUN_PROBE is the probe program; each copy, run with VM_PROBE_AUTORUN=on, writes the
// menu's entry for its own location.
TEST_F(Autostart, TheMenusOwnEntryStartsItFromWhereverItIsInstalled) {
    // Folders whose names do not survive the registry's path form (a quote is dropped, a
    // backslash becomes a separator), or that the desktop's quoting rules must protect.
    const std::string folders[] = {
        "apps/a \"quoted\" name",      "apps/back\\slash", "apps/two words", "apps/$HOME and $(id)",
        "apps/it's \"all\" \\ $x `y`",
    };
    // When a probe runs without VM_PROBE_AUTORUN, it appends its real path to this log.
    SetEnv("VM_PROBE_LOG", Native("ran.log"));
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string exe = folder + "/VelorinMenu";
        MakeDirs(folder);
        std::filesystem::copy_file(VM_AUTORUN_PROBE, Native(exe));
        SetEnv("VM_PROBE_AUTORUN", "on");
        ASSERT_EQ(RunProgram({Native(exe)}), 0);
        // This must be cleared before the launch, or the started probe would apply the setting
        // again instead of writing to the log.
        UnsetEnv("VM_PROBE_AUTORUN");
        const std::string entry = Native(Entry("VelorinMenu.desktop"));
        ASSERT_TRUE(std::filesystem::exists(entry));
        EXPECT_EQ(Validate(entry), "");

        // The desktop's own launcher starts exactly this program.
        std::filesystem::remove(Native("ran.log"));
        ASSERT_EQ(RunProgram({"gio", "launch", entry}), 0);
        // gio may return before the program has written; this polls for a complete line for up to
        // 500 × 10 ms = 5 s.
        for (int i = 0; i < 500 && ReadFile("ran.log").find('\n') == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A single line equal to this copy's path shows that the entry started this copy and not
        // an earlier one.
        EXPECT_EQ(ReadFile("ran.log"), Native(exe) + "\n");
    }
    // Switched off from the last folder, the entry goes.
    SetEnv("VM_PROBE_AUTORUN", "off");
    // folders[4] is the last folder, whose copy owns the current entry.
    ASSERT_EQ(RunProgram({Native(folders[4] + "/VelorinMenu")}), 0);
    EXPECT_FALSE(Exists(Entry("VelorinMenu.desktop")));
}

TEST_F(Autostart, EntriesTheMenuDidNotWriteAreNeverReplacedOrRemoved) {
    const std::string theirs =
        "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/my-own-menu --flag\n";
    WriteFile("apps/prog", "");
    // The user's own entry under another spelling of the name.
    WriteFile(Entry("velorinmenu.desktop"), theirs);
    // Deleting a value that only the user's file could match must leave that file untouched.
    RegDeleteValueA(run_, "VelorinMenu");
    EXPECT_EQ(ReadFile(Entry("velorinmenu.desktop")), theirs);
    ASSERT_EQ(Set("VelorinMenu", Module("apps/prog")), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(Entry("velorinmenu.desktop")), theirs);
    // The case-insensitive match does not take over a foreign file: a separate entry is written
    // under the exact name.
    EXPECT_EQ(ExecOf("VelorinMenu.desktop"), Native("apps/prog"));
    EXPECT_EQ(RegDeleteValueA(run_, "VELORINMENU"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(Entry("VelorinMenu.desktop")));
    EXPECT_EQ(ReadFile(Entry("velorinmenu.desktop")), theirs);

    // The user's own entry under exactly the name: neither replaced nor removed.
    std::filesystem::remove(Native(Entry("velorinmenu.desktop")));
    WriteFile(Entry("VelorinMenu.desktop"), theirs);
    // Any failure code passes; the check that matters is that the foreign file survives the later
    // delete.
    EXPECT_NE(Set("VelorinMenu", Module("apps/prog")), ERROR_SUCCESS);
    RegDeleteValueA(run_, "VelorinMenu");
    EXPECT_EQ(ReadFile(Entry("VelorinMenu.desktop")), theirs);
}
