// The registry calls against real hive files in a private tree: Win32 status codes, the
// two-step size query, access rights, and hives that are never lost or written over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/common/utf16.h"
#include "platform/registry.h"
#include "tests/support/hive_text.h"
#include "tests/support/temp_tree.h"

using namespace platform;

namespace {

// Each test runs in a private tree whose home holds the registry folder; the helpers check with
// EXPECT rather than ASSERT, so a failed open or create yields a null handle and the test goes on.
class RegistryCalls : public TempTreeTest {
  protected:
    // Opens with every right; fails the test when the key is missing.
    HKEY Open(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(root, path, 0, access, &key), ERROR_SUCCESS) << path;
        return key;
    }
    HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        // Passes an empty class and the non-volatile option; disposition may be null when the
        // caller does not care whether the key already existed.
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    LONG SetText(HKEY key, const char* name, const std::string& text) {
        // The size counts the terminating NUL, so "abc" is stored as 4 bytes and is read back with
        // its NUL.
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }
    // A two-step read: the first call with null data only fills in the size, and the second fills
    // a buffer of exactly that size, so strings come back with their terminator.
    std::string QueryAll(HKEY key, const char* name, DWORD* type = nullptr) {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
        std::string data(size, '\0');
        EXPECT_EQ(
            RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data.data()), &size),
            ERROR_SUCCESS);
        return data;
    }
    std::vector<std::string> RegistryFolder() {
        std::vector<std::string> names;
        // The order of directory_iterator is unspecified, so the names are sorted to give a fixed
        // list to compare.
        for (const auto& e : std::filesystem::directory_iterator(
                 Native("home/.local/share/VelorinMenu/registry"))) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(RegistryCalls, OpeningAMissingKeyFailsWithFileNotFound) {
    // The handle starts non-null so that the test shows a failed open sets it back to nullptr.
    HKEY key = PredefinedKey(123);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nothing", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(Exists("home/.local/share/VelorinMenu/registry"));  // reading creates nothing
}

TEST_F(RegistryCalls, CreateMakesEveryMissingLevelOnce) {
    DWORD disposition = 0;
    // All three missing levels, A, B and C, are made by one call.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\A\\B\\C", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The hive file is written as soon as the key is made: a header, then a blank line after it
    // and after each section.
    const std::string file = ReadFile(HiveFile("HKEY_CURRENT_USER"));
    // The levels above are implied by the deepest key's section.
    EXPECT_EQ(file,
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\A\\B\\C]\r\n\r\n");

    // The same path in another case opens the existing key, and the file stays byte for byte the
    // same because nothing new is stored.
    key = Create(HKEY_CURRENT_USER, "software\\a\\b\\c", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(ReadFile(HiveFile("HKEY_CURRENT_USER")), file);
    RegCloseKey(key);

    HKEY parent = Open(HKEY_CURRENT_USER, "Software\\A");
    // A path relative to an open key: B already exists and only D is new, so the call still
    // reports a new key.
    HKEY child = Create(parent, "B\\D", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(child);
    RegCloseKey(parent);
    RegCloseKey(Open(HKEY_CURRENT_USER, "Software\\A\\B\\D"));
    // Only the hive and the lock, no temporary files left behind.
    EXPECT_EQ(RegistryFolder(), (std::vector<std::string>{".lock", "HKEY_CURRENT_USER.reg"}));
}

TEST_F(RegistryCalls, QueryReportsTheSizeNeededThenFillsTheBuffer) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Q");
    ASSERT_EQ(SetText(key, "Name", "h\xc3\xa9llo"), ERROR_SUCCESS);  // 6 bytes + NUL

    // A one-byte probe with a size of 0 is too small, so the call fails with ERROR_MORE_DATA but
    // still fills in the size and the type, which is the first step of the two-step read.
    char probe = 'x';
    DWORD size = 0;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(&probe), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);
    std::string buffer(7, '?');
    // The second step uses the reported size of 7 and names the value in another case; a null type
    // pointer is allowed.
    EXPECT_EQ(RegQueryValueExA(key, "NAME", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(buffer.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(buffer, std::string("h\xc3\xa9llo\0", 7));

    // Asking only for the size of a missing value reports the value as missing rather than a size.
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // A data pointer with no size pointer is refused, since nothing says how large the buffer is.
    EXPECT_EQ(
        RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(&probe), nullptr),
        ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryCalls, DefaultValueAndStoredTextsInTheHive) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\App Paths\\X.exe");
    // An empty name and a null name both address the key's unnamed value, so the second write
    // replaces the first.
    ASSERT_EQ(SetText(key, "", "C:\\X\\X.exe"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, nullptr, "C:\\Y\\Y.exe"), ERROR_SUCCESS);  // the same value
    RegCloseKey(key);
    // In the hive the unnamed value is written as @, and the backslashes inside the quoted text
    // are doubled.
    EXPECT_NE(
        ReadFile(HiveFile("HKEY_LOCAL_MACHINE"))
            .find("[HKEY_LOCAL_MACHINE\\Software\\App Paths\\X.exe]\r\n@=\"C:\\\\Y\\\\Y.exe\""),
        std::string::npos);
    key = Open(HKEY_LOCAL_MACHINE, "Software\\App Paths\\X.exe", KEY_QUERY_VALUE);
    // Reading "" returns that same value: 10 characters plus the NUL make 11 bytes.
    EXPECT_EQ(QueryAll(key, ""), std::string("C:\\Y\\Y.exe\0", 11));
    RegCloseKey(key);
}

TEST_F(RegistryCalls, BinaryAndNumberValuesKeepTheirBytes) {
    HKEY key = Create(HKEY_USERS, "K");
    const BYTE bin[] = {0xff, 0x00, 0x7f};
    const BYTE dw[] = {0x78, 0x56, 0x34, 0x12};
    ASSERT_EQ(RegSetValueExA(key, "Bin", 0, REG_BINARY, bin, 3), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Num", 0, REG_DWORD, dw, 4), ERROR_SUCCESS);
    // A REG_SZ with null data and a size of 0 is stored as a value with no bytes at all, and it
    // reads back as an empty string.
    ASSERT_EQ(RegSetValueExA(key, "Empty", 0, REG_SZ, nullptr, 0), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(QueryAll(key, "Bin", &type), std::string("\xff\0\x7f", 3));
    EXPECT_EQ(type, REG_BINARY);
    // The little-endian bytes 78 56 34 12 come back unchanged.
    EXPECT_EQ(QueryAll(key, "Num", &type), "\x78\x56\x34\x12");
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(QueryAll(key, "Empty", &type), "");
    RegCloseKey(key);
    const std::string file = ReadFile(HiveFile("HKEY_USERS"));
    // In the hive the DWORD is written most significant byte first as 12345678, and the empty text
    // becomes hex(1): with no bytes rather than a quoted string.
    EXPECT_NE(file.find("\"Bin\"=hex:ff,00,7f\r\n\"Num\"=dword:12345678\r\n\"Empty\"=hex(1):\r\n"),
              std::string::npos)
        << file;
}

TEST_F(RegistryCalls, HandlesKeepTheirAccessRights) {
    RegCloseKey(Create(HKEY_CURRENT_CONFIG, "K"));
    // Rights belong to each handle: the KEY_QUERY_VALUE handle may not set, delete or create a
    // subkey, and the KEY_SET_VALUE handle may not query.
    HKEY reader = Open(HKEY_CURRENT_CONFIG, "K", KEY_QUERY_VALUE);
    HKEY writer = Open(HKEY_CURRENT_CONFIG, "K", KEY_SET_VALUE);
    EXPECT_EQ(SetText(reader, "V", "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader, "V"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetText(writer, "V", "x"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(writer, "V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(reader, "Sub", 0, "", 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(RegistryCalls, DeleteValueAndBadHandles) {
    HKEY key = Create(HKEY_DYN_DATA, "K");
    SetText(key, "V", "x");
    // Value names match in any case, and a second delete finds nothing to remove.
    EXPECT_EQ(RegDeleteValueA(key, "v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_FILE_NOT_FOUND);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is invalid for both close and query afterwards, and so is null; closing a
    // predefined root reports success.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
    HKEY out = nullptr;
    // This predefined value is not one the calls serve, so opening under it fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegOpenKeyExA(PredefinedKey(0x80000004u), "", 0, KEY_READ, &out),
              ERROR_INVALID_HANDLE);
}

TEST_F(RegistryCalls, AKeyRemovedBehindAnOpenHandleIsReportedDeleted) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Gone");
    // Rewriting the hive as a bare header removes the key behind the open handle; both reads and
    // writes through it then report ERROR_KEY_DELETED rather than making the key again.
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), "REGEDIT4\r\n");
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetText(key, "V", "x"), ERROR_KEY_DELETED);
    RegCloseKey(key);
}

// A file in the hive's place that is not a hive, or cannot be read, reads as empty and is
// never replaced: nothing the user kept there is lost.
TEST_F(RegistryCalls, AForeignOrUnreadableFileIsNeverWrittenOver) {
    const std::string foreign = "[section]\nthis is not a hive\n";
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), foreign);
    HKEY key = nullptr;
    // The foreign file reads as empty, so even the section it holds is not found; creating is
    // refused with ERROR_ACCESS_DENIED and the file keeps its bytes.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "section", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "New", 0, "", 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(HiveFile("HKEY_LOCAL_MACHINE")), foreign);

    MakeDirs(HiveFile("HKEY_CURRENT_USER"));  // a folder where the file should be
    // With a folder in the file's place, creating is refused as well, and the folder stays a
    // folder.
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "New", 0, "", 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::is_directory(Native(HiveFile("HKEY_CURRENT_USER"))));
}

// A hive of 60 MB of deep, distinct keys would take gigabytes: it is refused, read as empty
// and kept as it is, and the program goes on.
TEST_F(RegistryCalls, AHugeHiveOfDeepKeysIsRefusedWithoutAborting) {
    std::string levels;
    // 500 levels of \a make each section path 1000 characters long; at roughly 1025 bytes a line,
    // the loop writes about 61,000 sections before it reaches 60 << 20 = 62,914,560 bytes.
    for (int k = 0; k < 500; ++k) {
        levels += "\\a";
    }
    std::string hostile = HiveText("HKEY_LOCAL_MACHINE").Key("Software\\Real").Text("A", "1").Str();
    // The 2048 bytes of slack hold the last line, which pushes the text past the limit, so the
    // loop never reallocates.
    hostile.reserve((60u << 20) + 2048);
    for (int i = 0; hostile.size() < (60u << 20); ++i) {
        hostile += "[HKEY_LOCAL_MACHINE\\" + std::to_string(i) + levels + "]\r\n";
    }
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), hostile);

    HKEY key = nullptr;
    // The whole hive is refused, so even the valid key written first is not found.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Real", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "0\\a", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "New", 0, "", 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_ACCESS_DENIED);
    // The comparison goes through EXPECT_TRUE with == rather than EXPECT_EQ, so a failure does not
    // print both 60 MB texts.
    EXPECT_TRUE(ReadFile(HiveFile("HKEY_LOCAL_MACHINE")) == hostile);
}

// A hive in any accepted form is read, and a change keeps the file in its own form: its
// encoding, its line ends, its other lines byte for byte.
TEST_F(RegistryCalls, HiveFilesInEveryFormAreReadAndChangedInTheirOwnForm) {
    // Three forms of the same content: UTF-16LE with a BOM and CRLF; REGEDIT4 with single-byte
    // text; a UTF-8 BOM with LF, where the hex value continues over two lines.
    const std::string v5 =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Soft]\r\n\"T\"=\"caf\xc3\xa9\"\r\n"
        "\"Q\"=hex(b):01,02,03,04,05,06,07,08\r\n";
    const std::string regedit4 =
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Soft]\r\n\"T\"=\"caf\xe9\"\r\n"
        "\"Q\"=hex(b):01,02,03,04,05,06,07,08\r\n";
    const std::string bomLf =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Soft]\n"
        "\"T\"=\"caf\xc3\xa9\"\n\"Q\"=hex(b):01,02,03,04,\\\n  05,06,07,08\n";
    const struct {
        std::string before;
        std::string after;
    } forms[] = {
        {"\xFF\xFE" + common::Utf8ToUtf16Le(v5),
         "\xFF\xFE" + common::Utf8ToUtf16Le(v5 + "\"Added\"=\"yes\"\r\n")},
        {regedit4, regedit4 + "\"Added\"=\"yes\"\r\n"},
        {bomLf, bomLf + "\"Added\"=\"yes\"\n"},
    };
    for (const auto& form : forms) {
        WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), form.before);
        // Key and value names are looked up in any case, and the single byte \xe9 of the REGEDIT4
        // text comes back as the same two UTF-8 bytes as the other forms.
        HKEY key = Open(HKEY_LOCAL_MACHINE, "SOFT");
        EXPECT_EQ(QueryAll(key, "t"), std::string("caf\xc3\xa9\0", 6));
        ASSERT_EQ(SetText(key, "Added", "yes"), ERROR_SUCCESS);
        EXPECT_EQ(ReadFile(HiveFile("HKEY_LOCAL_MACHINE")), form.after);
        // The value is read again after the write to show that the write left the earlier value as
        // it was.
        EXPECT_EQ(QueryAll(key, "t"), std::string("caf\xc3\xa9\0", 6));
        EXPECT_EQ(QueryAll(key, "added"), std::string("yes\0", 4));
        RegCloseKey(key);
    }
}

// Reads keep an index of a hive's keys while the file seems the same, but read the key's
// sections themselves each time: a file another program rewrites in place, at once and at
// the same size (its times may not even move), is read afresh.
TEST_F(RegistryCalls, AHiveChangedInPlaceIsReadAfresh) {
    for (const char* text : {"aaaa", "bbbb", "cccc"}) {
        // The three texts have the same length, so each rewrite leaves the file the same size;
        // each query must still return the text written last.
        WriteFile(HiveFile("HKEY_LOCAL_MACHINE"),
                  HiveText("HKEY_LOCAL_MACHINE").Key("K").Text("V", text).Str());
        HKEY key = Open(HKEY_LOCAL_MACHINE, "K", KEY_QUERY_VALUE);
        EXPECT_EQ(QueryAll(key, "V"), std::string(text) + '\0');
        RegCloseKey(key);
    }
}
