// The registry calls over the menu's own hives layered on the user's Wine prefixes: reads go
// on to each prefix in discovery order, drive paths come back as host paths of their prefix,
// and nothing is ever written into a prefix.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/support/hive_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/wine_text.h"

using namespace platform;

namespace {

constexpr const char* kKey = "Software\\Ursa Software\\WinStitch";

class WineLayers : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        UnsetEnv("WINEPREFIX");  // the machine's own must not count
    }

    // The first prefix found ($WINEPREFIX) and the second (~/.wine).
    void MakeFirst(const WineBody& machine, const WineBody& user = {}) {
        MakeWinePrefix(Native("first"), machine, user);
        SetEnv("WINEPREFIX", Native("first"));
    }
    void MakeSecond(const WineBody& machine, const WineBody& user = {}) {
        MakeWinePrefix(Native("home/.wine"), machine, user);
    }

    // The value as text, or "<status>" when the key or value cannot be read.
    static std::string Query(HKEY root, const char* path, const char* name) {
        HKEY key = nullptr;
        if (const LONG s = RegOpenKeyExA(root, path, 0, KEY_READ, &key); s != ERROR_SUCCESS) {
            return "<" + std::to_string(s) + ">";
        }
        char data[512] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        const LONG s =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (s != ERROR_SUCCESS) {
            return "<" + std::to_string(s) + ">";
        }
        return std::string(data, size > 0 && data[size - 1] == '\0' ? size - 1 : size);
    }
};

std::string Status(LONG s) {
    return "<" + std::to_string(s) + ">";
}

}  // namespace

TEST_F(WineLayers, TheOwnHiveWinsThenEachPrefixInDiscoveryOrder) {
    HiveText own("HKEY_LOCAL_MACHINE");
    own.Key(kKey).Text("Own", "own hive");
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), own.Str());
    HiveText ownUser("HKEY_CURRENT_USER");
    ownUser.Key(kKey).Text("Own", "own user hive");
    WriteFile(HiveFile("HKEY_CURRENT_USER"), ownUser.Str());
    // A 32-bit installer's keys lie under Wow6432Node; a 64-bit one's under Software itself.
    MakeFirst(WineBody()
                  .Key("Software\\Wow6432Node\\Ursa Software\\WinStitch")
                  .Text("Own", "first")
                  .Text("First", "first")
                  .Text("View", "32-bit")
                  .Key(kKey)
                  .Text("View", "64-bit")
                  .Text("Native", "first, 64-bit"),
              WineBody().Key(kKey).Text("Own", "first user").Text("User", "first user"));
    MakeSecond(
        WineBody().Key(kKey).Text("Own", "second").Text("First", "second").Text("Second", "second"),
        WineBody().Key(kKey).Text("User", "second user").Text("Second", "second user"));
    struct Case {
        HKEY root;
        const char* name;
        std::string want;
    };
    const std::vector<Case> cases = {
        {HKEY_LOCAL_MACHINE, "Own", "own hive"},
        {HKEY_LOCAL_MACHINE, "First", "first"},
        {HKEY_LOCAL_MACHINE, "Second", "second"},
        {HKEY_LOCAL_MACHINE, "View", "32-bit"},
        {HKEY_LOCAL_MACHINE, "Native", "first, 64-bit"},
        {HKEY_LOCAL_MACHINE, "Nowhere", Status(ERROR_FILE_NOT_FOUND)},
        {HKEY_LOCAL_MACHINE, "User", Status(ERROR_FILE_NOT_FOUND)},  // HKLM reads system.reg
        {HKEY_CURRENT_USER, "Own", "own user hive"},
        {HKEY_CURRENT_USER, "User", "first user"},
        {HKEY_CURRENT_USER, "Second", "second user"},
        {HKEY_CURRENT_USER, "First", Status(ERROR_FILE_NOT_FOUND)},  // HKCU reads user.reg
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root == HKEY_LOCAL_MACHINE ? "HKLM " : "HKCU ") + c.name);
        EXPECT_EQ(Query(c.root, kKey, c.name), c.want);
    }
    // Other roots stay the menu's own.
    EXPECT_EQ(Query(HKEY_USERS, kKey, "Own"), Status(ERROR_FILE_NOT_FOUND));
}

TEST_F(WineLayers, AKeyOnlyAPrefixHasOpens) {
    MakeSecond(WineBody().Key("Software\\Wow6432Node\\Only Here\\Deep").Text("", "default"));
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Only Here\\Deep", ""), "default");
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "software\\only here", "x"), Status(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Only Here\\Deep", "Missing"),
              Status(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Not Here", ""), Status(ERROR_FILE_NOT_FOUND));
    // Reading created nothing of the menu's own.
    EXPECT_FALSE(Exists("home/.local/share/VelorinMenu/registry"));
}

TEST_F(WineLayers, DrivePathsReadFromAPrefixAreItsHostPaths) {
    const std::string drive = ToModulePath(Native("home/.wine/drive_c"));
    struct Case {
        const char* value;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"C:\\Program Files (x86)\\Ursa Software\\WinStitch\\",
         drive + "\\Program Files (x86)\\Ursa Software\\WinStitch\\"},
        {"c:\\windows", drive + "\\windows"},
        {"\"C:\\Quoted\\\"", "\"" + drive + "\\Quoted\\\""},
        {"\"D:\\Quoted\"", "\"D:\\Quoted\""},
        {"C:/mixed\\slashes", drive + "\\mixed\\slashes"},
        {"C:\\", drive + "\\"},
        {"D:\\no such drive", "D:\\no such drive"},
        {"C:relative to the drive", "C:relative to the drive"},
        {"C:", "C:"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"not a path", "not a path"},
    };
    WineBody body;
    body.Key(kKey);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        body.Text("V" + std::to_string(i), cases[i].value);
    }
    MakeSecond(body);
    // The same value in the menu's own hive is a path of its own, left as it is.
    HiveText own("HKEY_LOCAL_MACHINE");
    own.Key(kKey).Text("Own", "C:\\Program Files\\X");
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), own.Str());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kKey, ("V" + std::to_string(i)).c_str()),
                  cases[i].want);
    }
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kKey, "Own"), "C:\\Program Files\\X");
}

TEST_F(WineLayers, AProgramInAPrefixReachedThroughALinkAtDotWineIsFound) {
    // Kept on another disk, ~/.wine being the user's own link to it.
    WineBody body;
    body.Key(kKey).Text("Path", "C:\\Program Files\\WinStitch\\stitch.exe");
    MakeWinePrefix(Native("disk/wine"), body, {});
    MakeDirs("home");
    std::filesystem::create_symlink(Native("disk/wine"), Native("home/.wine"));
    // Drive paths come out below the real folder, the name the prefix is known by.
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kKey, "Path"),
              ToModulePath(Native("disk/wine/drive_c")) + "\\Program Files\\WinStitch\\stitch.exe");
}

TEST_F(WineLayers, WritesGoToTheOwnHiveAndNeverIntoAPrefix) {
    MakeSecond(WineBody().Key(kKey).Text("Appdir", "C:\\WinStitch"),
               WineBody().Key(kKey).Text("Appdir", "C:\\User"));
    struct stat before[2]{};
    const std::string files[2] = {Native("home/.wine/system.reg"), Native("home/.wine/user.reg")};
    const std::string bytes[2] = {ReadFile("home/.wine/system.reg"),
                                  ReadFile("home/.wine/user.reg")};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(stat(files[i].c_str(), &before[i]), 0);
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(root, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        const std::string text = "D:\\Mine";
        EXPECT_EQ(
            RegSetValueExA(key, "Appdir", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, "New", 0, REG_SZ, reinterpret_cast<const BYTE*>("n"), 2),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(key, "New"), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(Query(root, kKey, "Appdir"), "D:\\Mine");  // the own hive now wins
        HKEY created = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, "Software\\Ursa Software\\WinStitch\\Sub", 0, "", 0,
                                  KEY_ALL_ACCESS, nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(created);
    }
    EXPECT_NE(ReadFile(HiveFile("HKEY_LOCAL_MACHINE")).find("D:\\\\Mine"), std::string::npos);
    EXPECT_NE(ReadFile(HiveFile("HKEY_CURRENT_USER")).find("D:\\\\Mine"), std::string::npos);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        struct stat after {};
        ASSERT_EQ(stat(files[i].c_str(), &after), 0);
        EXPECT_EQ(ReadFile(i == 0 ? "home/.wine/system.reg" : "home/.wine/user.reg"), bytes[i]);
        EXPECT_EQ(after.st_ino, before[i].st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before[i].st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec);
    }
}

TEST_F(WineLayers, ThePrefixesAreFoundOncePerDetectionAndLetGoAfter) {
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kKey, "Appdir"), Status(ERROR_FILE_NOT_FOUND));
    // A prefix made after the first read is not looked for until the reads are let go.
    MakeSecond(WineBody().Key(kKey).Text("Appdir", "later"));
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kKey, "Appdir"), Status(ERROR_FILE_NOT_FOUND));
    ForgetRegistryReads();
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kKey, "Appdir"), "later");
}

// Each layer's value at once, for a reader that looks past a stale one: the own hive first,
// then each prefix in discovery order, empty where a layer lacks it, drive paths as host paths.
TEST_F(WineLayers, EveryLayersValueComesInLayerOrder) {
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"),
              HiveText("HKEY_LOCAL_MACHINE").Key(kKey).Text("Appdir", "own").Str());
    MakeFirst(WineBody());
    MakeSecond(WineBody().Key(kKey).Text("Appdir", "C:\\WS"));
    const std::vector<std::string> layers =
        RegQueryValueLayersA(HKEY_LOCAL_MACHINE, kKey, "Appdir");
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0], std::string("own", 4));
    EXPECT_EQ(layers[1], "");
    EXPECT_EQ(layers[2], ToModulePath(Native("home/.wine/drive_c/WS")) + '\0');
    // Roots without prefixes below them are one layer.
    EXPECT_EQ(RegQueryValueLayersA(HKEY_USERS, kKey, "Appdir"), std::vector<std::string>{""});
}

// The note of the registry files read: after a read, nothing changes until a file read is
// changed, replaced as Wine saves it, removed, or one found missing appears.
TEST_F(WineLayers, TheNoteSeesEveryChangeToAFileReadAndNothingElse) {
    namespace fs = std::filesystem;
    const std::string hklm = HiveFile("HKEY_LOCAL_MACHINE");
    const WineBody machine = WineBody().Key(kKey).Text("Appdir", "C:\\WS");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool seen;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a file not read", [&] { WriteFile("first/other.reg", "x"); }, false},
        {"the prefix's file saved as Wine saves it",
         [&] {
             WriteFile("first/system.reg.new", ReadFile("first/system.reg"));
             fs::rename(Native("first/system.reg.new"), Native("first/system.reg"));
         },
         true},
        {"the prefix's file grown in place",
         [&] { WriteFile("first/system.reg", ReadFile("first/system.reg") + "\n"); }, true},
        {"the prefix's file removed", [&] { fs::remove(Native("first/system.reg")); }, true},
        {"the own hive, missing when read, written",
         [&] { WriteFile(hklm, HiveText("HKEY_LOCAL_MACHINE").Str()); }, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(Native("first"));
        fs::remove(Native(hklm));
        MakeFirst(machine);
        ForgetRegistryReads();
        StartRegistryReadNote();
        EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kKey, "Appdir"),
                  ToModulePath(Native("first/drive_c/WS")));
        EXPECT_FALSE(RegistryChangedSinceNote()) << c.what;
        c.change();
        EXPECT_EQ(RegistryChangedSinceNote(), c.seen) << c.what;
        // A new note starts from the files as they are now.
        StartRegistryReadNote();
        EXPECT_FALSE(RegistryChangedSinceNote()) << c.what;
    }
}
