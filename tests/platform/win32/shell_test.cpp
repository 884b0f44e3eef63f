// Starting programs and opening documents through the real shell of the test prefix: a small
// program that writes down the arguments Windows gave it is copied to paths with spaces and
// characters outside every code page, and started there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/shell.h"
#include "platform/win32/start_failure_seam.h"
#include "platform/win32/wide_text.h"
#include "tests/platform/win32/native_registry.h"
#include "tests/platform/win32/own_folder.h"

namespace fs = std::filesystem;
using native_registry::Root;
using platform::win32::Narrow;

namespace {

class ShellCalls : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = FreshFolder("shell"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The marker program copied to the folder below the test's own, under the given name.
    fs::path Program(const std::wstring& subFolder, const std::wstring& name) {
        const fs::path target = folder_ / subFolder / name;
        fs::create_directories(target.parent_path());
        fs::copy_file(OwnFolder() / L"win32_marker_program.exe", target);
        return target;
    }

    // The arguments the program was started with, one a line; empty when it did not run
    // within the time a started program takes under a loaded Wine.
    static std::string ArgumentsOf(const fs::path& program) {
        const fs::path marker = program.wstring() + L".started";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Contents(marker);
    }

    // The current folder the program was started in (written before its arguments).
    static std::string FolderOf(const fs::path& program) {
        return Contents(program.wstring() + L".folder");
    }

    static std::string Contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::string Utf8(const fs::path& path) { return Narrow(path.wstring()); }

    fs::path folder_;
};

}  // namespace

TEST_F(ShellCalls, StartProgramRunsThePathAsItStandsWithNoArgumentInItsOwnFolder) {
    const fs::path programs[] = {
        Program(L"with spaces", L"the program.exe"),
        Program(L"\u00dcn\u00efc\u00f6de \u65e5\u672c \u03b1\u03b2", L"pr\u00f6gram \u2713.exe"),
        Program(L"plain", L"program.exe"),
    };
    for (const fs::path& program : programs) {
        SCOPED_TRACE(Utf8(program));
        ASSERT_TRUE(platform::StartProgram(Utf8(program)));
        // Its own path, whole, is its only argument: split as Windows programs split.
        EXPECT_EQ(ArgumentsOf(program), Utf8(program) + "\n");
        // Its own folder is its current one, not the menu's.
        EXPECT_EQ(FolderOf(program), Utf8(program.parent_path()));
    }
}

TEST_F(ShellCalls, AProgramThatNeedsAdministratorRightsIsStartedThroughTheShell) {
    const fs::path program = Program(L"needs admin", L"set up.exe");
    // What CreateProcessW gives a program whose manifest asks for administrator rights
    // (ERROR_ELEVATION_REQUIRED).
    platform::win32::FailNextCreateProcess(740);
    ASSERT_TRUE(platform::StartProgram(Utf8(program)));
    EXPECT_EQ(ArgumentsOf(program), Utf8(program) + "\n");
    EXPECT_EQ(FolderOf(program), Utf8(program.parent_path()));

    // Any other failure is no reason to ask the user: nothing starts.
    const fs::path other = Program(L"denied", L"program.exe");
    platform::win32::FailNextCreateProcess(5);  // ERROR_ACCESS_DENIED
    EXPECT_FALSE(platform::StartProgram(Utf8(other)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(other.wstring() + L".started"));
}

TEST_F(ShellCalls, StartProgramRefusesWhatIsNoProgramFileByItsFullPath) {
    const fs::path program = Program(L"dir", L"program.exe");
    EXPECT_FALSE(platform::StartProgram(Utf8(folder_ / L"dir" / L"missing.exe")));
    EXPECT_FALSE(platform::StartProgram(Utf8(folder_ / L"dir")));
    EXPECT_FALSE(platform::StartProgram(""));
    // A relative name would run whatever lies under it in the current folder.
    fs::current_path(folder_ / L"dir");
    EXPECT_FALSE(platform::StartProgram("program.exe"));
    fs::current_path(OwnFolder());
    EXPECT_FALSE(fs::exists(program.wstring() + L".started"));
}

TEST_F(ShellCalls, ShellExecuteGivesTheParametersAsOneArgument) {
    const fs::path program = Program(L"shell \u00e9xec", L"program.exe");
    // A web address as a browser is given it, with a space and quotes of its own.
    const std::string address = "http://example.com/a b?q=\"x y\"\\";
    const platform::ShellResult result = platform::ShellExecuteA(
        nullptr, "open", Utf8(program).c_str(), address.c_str(), "", platform::SW_SHOWNORMAL);
    EXPECT_GT(result, 32);
    EXPECT_EQ(ArgumentsOf(program), Utf8(program) + "\n" + address + "\n");
}

TEST_F(ShellCalls, ShellExecuteFailuresGiveTheShellsCodes) {
    const fs::path program = Program(L"dir", L"program.exe");
    const std::string path = Utf8(program);
    EXPECT_EQ(platform::ShellExecuteA(nullptr, "open", Utf8(folder_ / L"none.exe").c_str(), "", "",
                                      platform::SW_SHOWNORMAL),
              platform::SE_ERR_FNF);
    EXPECT_EQ(
        platform::ShellExecuteA(nullptr, "open", path.c_str(), "",
                                Utf8(folder_ / L"no folder").c_str(), platform::SW_SHOWNORMAL),
        platform::SE_ERR_PNF);
    EXPECT_EQ(
        platform::ShellExecuteA(nullptr, "print", path.c_str(), "", "", platform::SW_SHOWNORMAL),
        platform::SE_ERR_NOASSOC);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(program.wstring() + L".started"));
}

// A document type of this test run, opened by the marker program. Registered machine-wide:
// Wine's HKEY_CLASSES_ROOT shows the machine's classes only, not the user's.
class DocumentType : public ShellCalls {
  protected:
    void SetUp() override {
        ShellCalls::SetUp();
        extension_ = L".vm" + std::to_wstring(RunNumber());
        opener_ = Program(L"op\u00e9ner", L"open er.exe");
        const std::wstring typeName = native_registry::RunName() + L".Document";
        ASSERT_TRUE(
            native_registry::StoreText(Root::LocalMachine, kClasses + extension_, L"", typeName));
        ASSERT_TRUE(native_registry::StoreText(Root::LocalMachine,
                                               kClasses + typeName + L"\\shell\\open\\command", L"",
                                               L"\"" + opener_.wstring() + L"\" \"%1\""));
    }
    void TearDown() override {
        native_registry::RemoveTree(Root::LocalMachine, kClasses + extension_);
        native_registry::RemoveTree(Root::LocalMachine,
                                    kClasses + native_registry::RunName() + L".Document");
        ShellCalls::TearDown();
    }

    const std::wstring kClasses = L"Software\\Classes\\";
    std::wstring extension_;
    fs::path opener_;
};

TEST_F(DocumentType, FindExecutableNamesTheProgramOrTheShellsCode) {
    const fs::path document = folder_ / (L"the d\u00f6c" + extension_);
    std::ofstream(document) << "<HTML> <\\HTML>\r\n";
    char result[platform::FindExecutableResultLength + 1] = "untouched";
    // Relative to the folder given, as the shell takes it.
    EXPECT_GT(
        platform::FindExecutableA(Utf8(document.filename()).c_str(), Utf8(folder_).c_str(), result),
        32);
    EXPECT_EQ(fs::path(platform::win32::Widen(result)), opener_);

    const fs::path program = Program(L"f\u00efnd", L"program.exe");
    EXPECT_GT(platform::FindExecutableA(Utf8(program).c_str(), "", result), 32);
    EXPECT_EQ(fs::path(platform::win32::Widen(result)), program);

    std::strcpy(result, "untouched");
    std::ofstream(folder_ / L"data.vmunknown") << "x";
    EXPECT_EQ(platform::FindExecutableA(Utf8(folder_ / L"data.vmunknown").c_str(), "", result),
              platform::SE_ERR_NOASSOC);
    EXPECT_EQ(platform::FindExecutableA(Utf8(folder_ / (L"none" + extension_)).c_str(), "", result),
              platform::SE_ERR_FNF);
    EXPECT_STREQ(result, "untouched");
}

TEST_F(DocumentType, ShellExecuteOpensADocumentWithItsTypesProgram) {
    const fs::path document = folder_ / (L"the d\u00f6c" + extension_);
    std::ofstream(document) << "x";
    EXPECT_GT(platform::ShellExecuteA(nullptr, "open", Utf8(document).c_str(), "", "",
                                      platform::SW_SHOWNORMAL),
              32);
    EXPECT_EQ(ArgumentsOf(opener_), Utf8(opener_) + "\n" + Utf8(document) + "\n");
}
