// Files and folders on Windows: names outside code page 1252 through every call, the atomic
// replace and its leftovers, which folders count as private, and the user's special folders
// as the temporary tree sets them.
#include <gtest/gtest.h>

#include "misc/path_utils.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "tests/support/temp_tree.h"

namespace {

using platform::win32::Widen;

// Greek, Cyrillic and CJK: none of them in code page 1252.
const std::string kFar = "\xCE\xA9\xCE\xBB \xD0\x96 \xE5\x90\x8D";

// Adds ReadBack, which reads through the platform's own InputFile, so a test can check a file both
// through the tree's ReadFile and through the code under test.
class WindowsFiles : public TempTreeTest {
  protected:
    // Sizes the buffer from Size, then cuts it to the count Read returns, so a short read gives
    // fewer bytes, not trailing NULs. A failed Open is reported with its path, but the test goes
    // on.
    std::string ReadBack(const std::string& path) {
        platform::InputFile in;
        EXPECT_TRUE(in.Open(path)) << path;
        std::string bytes(static_cast<std::size_t>(in.Size()), '\0');
        bytes.resize(in.Read(bytes.data(), bytes.size()));
        return bytes;
    }
};

// Sorts a copy. The tests compare listings only after sorting, so they do not depend on the order
// ListFolder returns names in.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

// Both the folder and the file carry kFar, so every call must pass the name on as UTF-16. The
// tree's ReadFile and Exists check independently what reached the disk.
TEST_F(WindowsFiles, NamesOutsideTheCodePageRoundTrip) {
    const std::string folder = Module("tmp/" + kFar);
    ASSERT_TRUE(platform::CreateFolder(folder));
    EXPECT_TRUE(platform::FolderExists(folder));
    const std::string file = folder + "\\" + kFar + ".lng";
    platform::OutputFile out;
    ASSERT_TRUE(out.Create(file, true));
    ASSERT_TRUE(out.Write("0001\r\n"));
    ASSERT_TRUE(out.Close());
    // The same name as the tree (UTF-16 on the disk) writes it.
    EXPECT_EQ(ReadFile("tmp/" + kFar + "/" + kFar + ".lng"), "0001\r\n");
    EXPECT_EQ(ReadBack(file), "0001\r\n");
    EXPECT_TRUE(platform::CanOpenForReading(file));
    // ListFolder gives bare names that match the pattern, not full paths.
    EXPECT_EQ(platform::ListFolder(folder + "\\*.lng"), std::vector<std::string>{kFar + ".lng"});
    // Create's second argument is onlyNew, so a second create over the file written above must
    // fail.
    EXPECT_FALSE(platform::OutputFile().Create(file, true));  // onlyNew: the name is taken
    ASSERT_TRUE(platform::ReplaceFileAtomically(file, "0002\r\n"));
    EXPECT_EQ(ReadBack(file), "0002\r\n");
    EXPECT_TRUE(platform::DeleteOneFile(file));
    EXPECT_FALSE(Exists("tmp/" + kFar + "/" + kFar + ".lng"));
}

TEST_F(WindowsFiles, AtomicReplaceKeepsTheOldFileOnEveryRefusal) {
    const std::string file = Module("cfg/app.cfg");
    MakeDirs("cfg");
    // With no file there yet, the replace creates it.
    ASSERT_TRUE(platform::ReplaceFileAtomically(file, "one"));
    EXPECT_EQ(ReadFile("cfg/app.cfg"), "one");
    {
        // Windows renames nothing over a file another holds open: the replace fails, and the
        // old file stays whole for the reader.
        platform::InputFile reader;
        ASSERT_TRUE(reader.Open(file));
        // The open reader blocks the rename, and it still reads the three bytes "one" afterwards.
        EXPECT_FALSE(platform::ReplaceFileAtomically(file, "lost"));
        std::string old(3, '\0');
        EXPECT_EQ(reader.Read(old.data(), 3), 3u);
        EXPECT_EQ(old, "one");
    }
    EXPECT_EQ(ReadFile("cfg/app.cfg"), "one");
    ASSERT_TRUE(platform::ReplaceFileAtomically(file, "two"));
    EXPECT_EQ(ReadFile("cfg/app.cfg"), "two");
    // Made read-only by the user: left as it is.
    ASSERT_TRUE(SetFileAttributesW(Widen(file).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform::ReplaceFileAtomically(file, "three"));
    ASSERT_TRUE(SetFileAttributesW(Widen(file).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ReadFile("cfg/app.cfg"), "two");
    // A folder of that name, or a missing folder.
    MakeDirs("cfg/folder.cfg");
    EXPECT_FALSE(platform::ReplaceFileAtomically(Module("cfg/folder.cfg"), "x"));
    // A missing parent folder is not created by the replace.
    EXPECT_FALSE(platform::ReplaceFileAtomically(Module("missing/app.cfg"), "x"));
    EXPECT_FALSE(Exists("missing"));
    // Nothing of the new files is left beside it.
    EXPECT_EQ(Sorted(platform::ListFolder(Module("cfg") + "\\*")),
              std::vector<std::string>{"app.cfg"});
}

// Of the four leftovers, only app.cfg.new-dead01 is removed. The others are held open, carry a
// suffix the replace does not take as its own, or belong to another file.
TEST_F(WindowsFiles, LeftoversOfADeadWriterGoAndALiveWritersStay) {
    MakeDirs("cfg");
    WriteFile("cfg/app.cfg.new-dead01", "half");
    WriteFile("cfg/app.cfg.new-live01", "busy");
    WriteFile("cfg/app.cfg.new-toolong", "not ours");
    WriteFile("cfg/other.cfg.new-dead02", "not this file's");
    // A live writer holds its new file without sharing deletion.
    const HANDLE live = CreateFileW(Widen(Native("cfg/app.cfg.new-live01")).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(live, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(platform::ReplaceFileAtomically(Module("cfg/app.cfg"), "whole"));
    // Closed only after the replace, so the cleanup of leftovers ran while the file was still
    // held.
    CloseHandle(live);
    EXPECT_EQ(ReadFile("cfg/app.cfg"), "whole");
    EXPECT_EQ(Sorted(platform::ListFolder(Module("cfg") + "\\*")),
              (std::vector<std::string>{"app.cfg", "app.cfg.new-live01", "app.cfg.new-toolong",
                                        "other.cfg.new-dead02"}));
}

TEST_F(WindowsFiles, OnlyFoldersOfTheUsersOwnAreEmptied) {
    MakeDirs("tmp/VelorinMenu");
    for (const char* name : {"_log", "_updates.dat", "setup.exe"}) {
        WriteFile(std::string("tmp/VelorinMenu/") + name, "x");
    }
    MakeDirs("tmp/VelorinMenu/sub.dat");
    EXPECT_TRUE(platform::FolderIsPrivate(Module("tmp/VelorinMenu")));
    // The second argument spares one name, compared without case, so "SETUP.EXE" keeps setup.exe.
    // The result counts deleted files: _log and _updates.dat make 2, and the folder sub.dat is not
    // counted.
    EXPECT_EQ(platform::DeleteFiles(Module("tmp/VelorinMenu") + "\\*.*", "SETUP.EXE"), 2);
    EXPECT_EQ(platform::ListFolder(Module("tmp/VelorinMenu") + "\\*.*"),
              std::vector<std::string>{"setup.exe"});
    EXPECT_TRUE(Exists("tmp/VelorinMenu/sub.dat"));  // folders are never deleted

    // A folder outside the user's own folders (at the drive's root) is never emptied.
    const std::string shared = "C:\\vmtest-shared-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(platform::CreateFolder(shared));
    ASSERT_TRUE(platform::ReplaceFileAtomically(shared + "\\keep.dat", "x"));
    EXPECT_FALSE(platform::FolderIsPrivate(shared));
    EXPECT_EQ(platform::DeleteFiles(shared + "\\*.*"), 0);
    EXPECT_TRUE(platform::CanOpenForReading(shared + "\\keep.dat"));
    // Cleanup only; its results are not checked.
    DeleteFileW(Widen(shared + "\\keep.dat").c_str());
    RemoveDirectoryW(Widen(shared).c_str());

    // The drive root, a missing folder, a file and the empty string are all not private.
    for (const std::string& path : {std::string("C:\\"), Module("tmp/missing"),
                                    Module("tmp/VelorinMenu/setup.exe"), std::string()}) {
        EXPECT_FALSE(platform::FolderIsPrivate(path)) << path;
    }
}

// Only the plain file counts. A hidden file, a folder, a missing name and the device names NUL
// (even inside a folder) and CON do not.
TEST_F(WindowsFiles, OrdinaryFilesAreNeitherFoldersNorDevicesNorHidden) {
    WriteFile("cfg/plain.ini", "[a]\r\n");
    WriteFile("cfg/hidden.ini", "[a]\r\n");
    // The attributes become HIDDEN alone.
    ASSERT_TRUE(SetFileAttributesW(Widen(Native("cfg/hidden.ini")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::pair<std::string, bool> cases[] = {
        {Module("cfg/plain.ini"), true}, {Module("cfg/hidden.ini"), false},
        {Module("cfg"), false},          {Module("cfg/missing.ini"), false},
        {Module("cfg/NUL"), false},      {"CON", false},
    };
    for (const auto& [path, ordinary] : cases) {
        EXPECT_EQ(platform::IsOrdinaryFile(path), ordinary) << path;
    }
}

TEST_F(WindowsFiles, ProfileFilesWithNamesOutsideTheCodePage) {
    const std::string file = Module("cfg/" + kFar + ".ini");
    MakeDirs("cfg");
    ASSERT_TRUE(
        platform::WritePrivateProfileStringA("Sektion", "Name", kFar.c_str(), file.c_str()));
    EXPECT_EQ(ReadFile("cfg/" + kFar + ".ini"), "[Sektion]\r\nName=" + kFar + "\r\n");
    char buffer[255];
    // Section and key are matched without case. The result is the byte length of kFar's UTF-8
    // form, without the terminator.
    EXPECT_EQ(platform::GetPrivateProfileStringA("SEKTION", "name", "", buffer, sizeof buffer,
                                                 file.c_str()),
              kFar.size());
    EXPECT_EQ(std::string(buffer), kFar);
}

class WindowsSpecialFolders : public TempTreeTest {};

TEST_F(WindowsSpecialFolders, TemporaryFolderFollowsTmp) {
    // -1 asks for the temporary folder. The tree points TMP at its own tmp.
    EXPECT_EQ(GetSpecialFolder(-1, false), Module("tmp"));
    MakeDirs(kFar);
    SetEnv("TMP", Native(kFar) + "\\");
    // The trailing backslash given in TMP is gone from the result.
    EXPECT_EQ(GetSpecialFolder(-1, false), Module(kFar));
    // A temporary folder that does not exist is none.
    SetEnv("TMP", Native("gone"));
    // An empty string means no usable folder.
    EXPECT_EQ(GetSpecialFolder(-1, false), "");
}

TEST_F(WindowsSpecialFolders, ShortFormNamesTheSameFolderInCapitals) {
    WriteFile("tmp/probe.txt", "x");
    // The short form must match PathPart's short form of the same folder and be written all in
    // capitals.
    const std::string shortForm = GetSpecialFolder(-1, true);
    ASSERT_FALSE(shortForm.empty());
    EXPECT_EQ(shortForm, PathPart(PathShortForm, Module("tmp")));
    std::string upper = shortForm;
    for (char& c : upper) {
        // Cast to unsigned char, because std::toupper is undefined for negative char values.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(shortForm, upper);
    EXPECT_TRUE(platform::CanOpenForReading(shortForm + "\\probe.txt"));
    // A folder that does not exist has no short form.
    EXPECT_EQ(PathPart(PathShortForm, Module("tmp/missing")), "");
}

TEST_F(WindowsSpecialFolders, ApplicationDataIsTheUsersShellFolderAndIsMadeWhenMissing) {
    // The folder asked for with 26 is home/.config in the tree. After it is removed, the same call
    // makes it again.
    EXPECT_EQ(GetSpecialFolder(26, false), Module("home/.config"));
    // RemoveDirectoryW removes only an empty folder; the assert below checks that it went.
    RemoveDirectoryW(Widen(Native("home/.config")).c_str());
    ASSERT_FALSE(Exists("home/.config"));
    EXPECT_EQ(GetSpecialFolder(26, false), Module("home/.config"));
    EXPECT_TRUE(Exists("home/.config"));
}

TEST(WindowsEnvironment, ChangesReachBothTheProcessAndTheRuntimeAndAreUndone) {
    SetEnvironmentVariableW(L"VM_ENV_KEPT", L"before");
    // Set in both places, because the C runtime keeps its own copy of the environment, and the
    // test checks both copies.
    _wputenv_s(L"VM_ENV_KEPT", L"before");
    {
        platform::EnvironmentChanges env;
        env.Set("VM_ENV_KEPT", kFar);
        // An empty value defines the variable rather than removing it.
        env.Set("VM_ENV_NEW", "");
        wchar_t value[64] = {};
        ASSERT_GT(GetEnvironmentVariableW(L"VM_ENV_KEPT", value, 64), 0u);
        EXPECT_EQ(platform::win32::Narrow(value), kFar);
        EXPECT_EQ(std::wstring(_wgetenv(L"VM_ENV_KEPT")), Widen(kFar));
        // Cleared first, so a stale error code cannot decide the check.
        SetLastError(0);
        EXPECT_EQ(GetEnvironmentVariableW(L"VM_ENV_NEW", value, 64), 0u);
        EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));  // set, empty
        // Unset removes the variable from both the process and the runtime.
        env.Unset("VM_ENV_KEPT");
        EXPECT_EQ(GetEnvironmentVariableW(L"VM_ENV_KEPT", value, 64), 0u);
        EXPECT_EQ(_wgetenv(L"VM_ENV_KEPT"), nullptr);
    }
    // Leaving the scope undid every change: VM_ENV_KEPT is "before" again, and VM_ENV_NEW is gone.
    wchar_t value[64] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"VM_ENV_KEPT", value, 64), 0u);
    EXPECT_EQ(std::wstring(value), L"before");
    EXPECT_EQ(std::wstring(_wgetenv(L"VM_ENV_KEPT")), L"before");
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(L"VM_ENV_NEW", value, 64), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(WindowsPaths, TheProgramsFormIsTheHostsForm) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Program Files\\Stitch\\s.exe", "C:\\Program Files\\Stitch\\s.exe"},
        {"\\\\server\\share\\file", "\\\\server\\share\\file"},
        {"Languages\\English.lng", "Languages\\English.lng"},
        {"", ""},
        {std::string("C:\\a\0b", 6), ""},  // a NUL would cut the path short
    };
    // On Windows, ToNativePath returns the path unchanged, and an embedded NUL yields "".
    for (const auto& [module, native] : cases) {
        EXPECT_EQ(platform::ToNativePath(module), native) << module;
    }
    // Windows takes either separator; the program's form has backslashes only.
    EXPECT_EQ(platform::ToModulePath("C:/Users/a b\\c.txt"), "C:\\Users\\a b\\c.txt");
    EXPECT_FALSE(platform::PathsAreCaseSensitive());
}
