// The registry calls against the test prefix's real registry: texts in and out of UTF-16, the
// two-step size query, HKLM as a 32-bit program sees it, and the real autorun key. Every key
// made here is under a name of this test run and is removed again.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "platform/win32/wide_text.h"

#include "tests/platform/win32/native_registry.h"

namespace {

namespace p = platform;
namespace reg = native_registry;
using reg::Root;
using reg::View;

const std::wstring kTestKey = L"Software\\" + reg::RunName();
const std::string kTestKeyA = "Software\\" + platform::win32::Narrow(reg::RunName());
const char* const kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kRunKeyW = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryCalls : public ::testing::Test {
  protected:
    void TearDown() override {
        reg::RemoveTree(Root::CurrentUser, kTestKey);
        reg::RemoveTree(Root::LocalMachine, kTestKey, View::Bits32);
        reg::RemoveTree(Root::LocalMachine, kTestKey, View::Bits64);
    }

    p::HKEY Create(p::HKEY root, const std::string& path) {
        p::HKEY key = nullptr;
        p::DWORD disposition = 0;
        EXPECT_EQ(p::RegCreateKeyExA(root, path.c_str(), 0, "", p::REG_OPTION_NON_VOLATILE,
                                     p::KEY_ALL_ACCESS, nullptr, &key, &disposition),
                  0);
        return key;
    }
    static p::LONG SetText(p::HKEY key, const char* name, const std::string& text) {
        return p::RegSetValueExA(key, name, 0, p::REG_SZ,
                                 reinterpret_cast<const p::BYTE*>(text.c_str()),
                                 static_cast<p::DWORD>(text.size() + 1));
    }
    // The whole value through the two-step size query.
    static std::string QueryAll(p::HKEY key, const char* name, p::DWORD* type = nullptr) {
        p::DWORD size = 0;
        EXPECT_EQ(p::RegQueryValueExA(key, name, nullptr, type, nullptr, &size), 0);
        std::string data(size, '\0');
        EXPECT_EQ(p::RegQueryValueExA(key, name, nullptr, type,
                                      reinterpret_cast<p::BYTE*>(data.data()), &size),
                  0);
        return data;
    }
};

}  // namespace

TEST_F(RegistryCalls, TextsCrossInUtf8AndAreKeptInUtf16) {
    p::HKEY key = Create(p::HKEY_CURRENT_USER, kTestKeyA +
                                                   "\\Gr\xc3\xbc\xc3\x9f"
                                                   "e");
    ASSERT_NE(key, nullptr);
    // Outside every single-byte code page: Greek, CJK and a character beyond the BMP.
    const std::string text = "\xce\xb1\xce\xb2 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 C:\\x";
    ASSERT_EQ(SetText(key, "N\xc3\xa4me", text), 0);
    EXPECT_EQ(reg::Text(Root::CurrentUser, kTestKey + L"\\Gr\u00fc\u00dfe", L"N\u00e4me"),
              L"\u03b1\u03b2 \u65e5\u672c \U0001F600 C:\\x");

    p::DWORD type = 0;
    EXPECT_EQ(QueryAll(key, "N\xc3\xa4me", &type), text + '\0');
    EXPECT_EQ(type, p::REG_SZ);

    // The size the A form needs, in UTF-8 bytes with the NUL; a short buffer is left alone.
    char small[8] = "unused";
    p::DWORD size = sizeof small;
    EXPECT_EQ(p::RegQueryValueExA(key, "n\xc3\xa4me", nullptr, nullptr,
                                  reinterpret_cast<p::BYTE*>(small), &size),
              p::ERROR_MORE_DATA);
    EXPECT_EQ(size, text.size() + 1);
    EXPECT_STREQ(small, "unused");

    EXPECT_EQ(p::RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              p::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(p::RegQueryValueExA(key, "N\xc3\xa4me", nullptr, nullptr,
                                  reinterpret_cast<p::BYTE*>(small), nullptr),
              p::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(p::RegCloseKey(key), 0);
}

TEST_F(RegistryCalls, NumbersBinariesAndTheDefaultValueKeepTheirBytes) {
    p::HKEY key = Create(p::HKEY_CURRENT_USER, kTestKeyA);
    const p::BYTE bin[] = {0xff, 0x00, 0x7f};
    const p::BYTE dw[] = {0x78, 0x56, 0x34, 0x12};
    ASSERT_EQ(p::RegSetValueExA(key, "Bin", 0, p::REG_BINARY, bin, 3), 0);
    ASSERT_EQ(p::RegSetValueExA(key, "Num", 0, p::REG_DWORD, dw, 4), 0);
    ASSERT_EQ(SetText(key, nullptr, "default"), 0);
    p::DWORD type = 0;
    EXPECT_EQ(QueryAll(key, "Bin", &type), std::string("\xff\0\x7f", 3));
    EXPECT_EQ(type, p::REG_BINARY);
    EXPECT_EQ(QueryAll(key, "Num", &type), "\x78\x56\x34\x12");
    EXPECT_EQ(type, p::REG_DWORD);
    EXPECT_EQ(QueryAll(key, ""), std::string("default\0", 8));
    // A four-byte buffer for a larger value, as the store reads numbers.
    p::BYTE four[4] = {};
    p::DWORD size = 4;
    EXPECT_EQ(p::RegQueryValueExA(key, "", nullptr, nullptr, four, &size), p::ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);

    EXPECT_EQ(p::RegDeleteValueA(key, "num"), 0);
    EXPECT_EQ(p::RegDeleteValueA(key, "Num"), p::ERROR_FILE_NOT_FOUND);
    p::RegCloseKey(key);
}

TEST_F(RegistryCalls, HandlesRightsAndBadHandles) {
    p::RegCloseKey(Create(p::HKEY_CURRENT_USER, kTestKeyA));
    p::HKEY reader = nullptr;
    ASSERT_EQ(
        p::RegOpenKeyExA(p::HKEY_CURRENT_USER, kTestKeyA.c_str(), 0, p::KEY_QUERY_VALUE, &reader),
        0);
    EXPECT_EQ(SetText(reader, "V", "x"), p::ERROR_ACCESS_DENIED);
    EXPECT_EQ(p::RegCloseKey(reader), 0);
    EXPECT_EQ(p::RegCloseKey(reader), p::ERROR_INVALID_HANDLE);
    p::DWORD size = 0;
    EXPECT_EQ(p::RegQueryValueExA(reader, "V", nullptr, nullptr, nullptr, &size),
              p::ERROR_INVALID_HANDLE);
    EXPECT_EQ(p::RegCloseKey(nullptr), p::ERROR_INVALID_HANDLE);
    EXPECT_EQ(p::RegCloseKey(p::HKEY_LOCAL_MACHINE), 0);

    p::HKEY out = p::PredefinedKey(7);
    EXPECT_EQ(p::RegOpenKeyExA(p::HKEY_CURRENT_USER, (kTestKeyA + "\\Nothing").c_str(), 0,
                               p::KEY_READ, &out),
              p::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(p::RegOpenKeyExA(p::PredefinedKey(0x80000004u), "", 0, p::KEY_READ, &out),
              p::ERROR_INVALID_HANDLE);
}

// A 32-bit installer's keys are in the 32-bit view, a 64-bit one's in the 64-bit view: both
// are found, and where both have a value the 32-bit view's wins.
TEST_F(RegistryCalls, MachineKeysAreSeenAsA32BitProgramSeesThem) {
    ASSERT_TRUE(reg::StoreText(Root::LocalMachine, kTestKey, L"Only32", L"from 32", View::Bits32));
    ASSERT_TRUE(reg::StoreText(Root::LocalMachine, kTestKey, L"Both", L"32 wins", View::Bits32));
    ASSERT_TRUE(reg::StoreText(Root::LocalMachine, kTestKey, L"Only64", L"from 64", View::Bits64));
    ASSERT_TRUE(reg::StoreText(Root::LocalMachine, kTestKey, L"Both", L"64 loses", View::Bits64));
    ASSERT_TRUE(
        reg::StoreText(Root::LocalMachine, kTestKey + L"\\Sub64", L"", L"deep 64", View::Bits64));

    p::HKEY key = nullptr;
    ASSERT_EQ(
        p::RegOpenKeyExA(p::HKEY_LOCAL_MACHINE, kTestKeyA.c_str(), 0, p::KEY_QUERY_VALUE, &key), 0);
    EXPECT_EQ(QueryAll(key, "Only32"), std::string("from 32\0", 8));
    EXPECT_EQ(QueryAll(key, "Only64"), std::string("from 64\0", 8));
    EXPECT_EQ(QueryAll(key, "Both"), std::string("32 wins\0", 8));
    p::DWORD size = 0;
    EXPECT_EQ(p::RegQueryValueExA(key, "Neither", nullptr, nullptr, nullptr, &size),
              p::ERROR_FILE_NOT_FOUND);

    // A key only the 64-bit view has opens, below the handle as from the root.
    p::HKEY sub = nullptr;
    ASSERT_EQ(p::RegOpenKeyExA(key, "Sub64", 0, p::KEY_QUERY_VALUE, &sub), 0);
    EXPECT_EQ(QueryAll(sub, ""), std::string("deep 64\0", 8));
    p::RegCloseKey(sub);
    p::RegCloseKey(key);

    // Written as a 32-bit program writes: into the 32-bit view.
    key = Create(p::HKEY_LOCAL_MACHINE, kTestKeyA);
    ASSERT_EQ(SetText(key, "Written", "here"), 0);
    p::RegCloseKey(key);
    EXPECT_EQ(reg::Text(Root::LocalMachine, kTestKey, L"Written", View::Bits32), L"here");
    EXPECT_EQ(reg::Text(Root::LocalMachine, kTestKey, L"Written", View::Bits64), L"");
}

// The autorun value lands in the user's real Run key, where Windows starts it at logon.
TEST_F(RegistryCalls, TheAutorunValueIsTheUsersRealRunEntry) {
    const std::wstring wideName = reg::RunName();
    const std::string name = platform::win32::Narrow(wideName);
    p::HKEY run = nullptr;
    ASSERT_EQ(p::RegOpenKeyExA(p::HKEY_CURRENT_USER, kRunKey, 0, p::KEY_SET_VALUE, &run), 0);
    ASSERT_EQ(SetText(run, name.c_str(), "\"C:\\Program Files\\Men\xc3\xbc\\VelorinMenu.exe\""), 0);
    EXPECT_EQ(reg::Text(Root::CurrentUser, kRunKeyW, wideName),
              L"\"C:\\Program Files\\Men\u00fc\\VelorinMenu.exe\"");
    EXPECT_EQ(p::RegDeleteValueA(run, name.c_str()), 0);
    EXPECT_EQ(reg::Text(Root::CurrentUser, kRunKeyW, wideName), L"");
    p::RegCloseKey(run);
}
