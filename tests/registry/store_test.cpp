// The text-addressed store: root texts, type letters and status rules, over real hive files
// and profile files in a private tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "registry/registry.h"
#include "tests/support/hive_text.h"
#include "tests/support/temp_tree.h"

namespace {

// The autorun test shows that values under this key become autostart files rather than hive
// values.
constexpr const char* kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The tests drive the store's free functions with a root text, a key, a value name and a
// one-letter type; the statuses seen are 0 for done, 2 for not found, 99 for an absent root or a
// value that cannot be converted, and Win32 codes otherwise.
class Store : public TempTreeTest {
  protected:
    std::int32_t Read(const std::string& root, const std::string& key, const std::string& name,
                      const std::string& type, const StoreValue& def, StoreValue& out) {
        // out is set to "garbage" first, so each check shows what ReadValue left there: the value
        // read or the default.
        out = StoreValue("garbage");
        return ReadValue(root, key, name, type, def, out);
    }
};

}  // namespace

TEST_F(Store, RootTextsAndTypeLettersIgnoreCase) {
    // Seven abbreviations in mixed case; each writes with "s" and reads with "S", and the key and
    // the name also differ in case between the write and the read.
    const char* roots[] = {"HKCU", "hkcu", "HkLm", "hku", "HKDD", "hkcc", "Hkcr"};
    for (const char* root : roots) {
        SCOPED_TRACE(root);
        EXPECT_EQ(WriteValue(root, "Software\\T", "V", "s", StoreValue("text")), 0);
        StoreValue out;
        EXPECT_EQ(Read(root, "software\\t", "v", "S", StoreValue(""), out), 0);
        EXPECT_EQ(out, StoreValue("text"));
    }
    EXPECT_EQ(ResolveRoot("hkcu"), platform::HKEY_CURRENT_USER);
    EXPECT_EQ(ResolveRoot("HKCR"), platform::HKEY_CLASSES_ROOT);
    // The write under HKDD made a hive file named HKEY_DYN_DATA, which shows where that
    // abbreviation leads.
    EXPECT_TRUE(Exists(HiveFile("HKEY_DYN_DATA")));
}

TEST_F(Store, AnAbsentRootFailsWith99AndLeavesTheDefault) {
    for (const std::string& root :
         {std::string("HKXX"), std::string(""), Module("missing.ini"), Module("home")}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(ResolveRoot(root), RootAbsent);
        StoreValue out;
        EXPECT_EQ(Read(root, "K", "V", "S", StoreValue("dflt"), out), 99);
        EXPECT_EQ(out, StoreValue("dflt"));
        EXPECT_EQ(WriteValue(root, "K", "V", "S", StoreValue("x")), 99);
        EXPECT_EQ(RemoveValue(root, "K", "V"), 99);
    }
}

TEST_F(Store, ARootNameIsAlwaysTheRegistryEvenWhenSuchAFileExists) {
    // A file named like a root abbreviation and a dot-named file are placed in what becomes the
    // working directory.
    WriteFile("cwd/HKCU", "[K]\r\nV=from file\r\n");
    WriteFile("cwd/.hidden", "[K]\r\nV=hidden\r\n");
    const std::string old = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(Native("cwd").c_str()), 0);
    // The abbreviation still resolves to the registry although a file of that name sits in the
    // working directory, and the dot-named file is not accepted as a profile file.
    EXPECT_EQ(ResolveRoot("HKCU"), platform::HKEY_CURRENT_USER);
    EXPECT_EQ(ResolveRoot("hkcu"), platform::HKEY_CURRENT_USER);
    EXPECT_EQ(ResolveRoot(".hidden"), RootAbsent);
    // The old working directory is restored so that later tests resolve relative paths as before.
    ASSERT_EQ(chdir(old.c_str()), 0);
}

TEST_F(Store, TextValues) {
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"),
              HiveText("HKEY_LOCAL_MACHINE")
                  .Key("K")
                  .Text("Empty", "")
                  .Text("", "the default")
                  .Line("\"NoData\"=hex(1):")
                  .Line("\"Num\"=dword:00000041")
                  .Line("\"Win\"=hex(1):63,00,61,00,66,00,e9,00,00,00")
                  .Str());
    const struct {
        const char* name;
        std::int32_t status;
        StoreValue value;
    } cases[] = {
        {"Empty", 0, StoreValue("")},                     // the empty text, not the default
        {"", 0, StoreValue("the default")},               // the key's unnamed value
        {"NoData", 0, StoreValue("dflt")},                // no data at all: the default
        {"Num", 0, StoreValue(std::string("A\0\0", 3))},  // bytes read as the letter says
        {"Win", 0, StoreValue("caf\xc3\xa9")},            // stored as UTF-16, read as text
        {"Missing", 2, StoreValue("dflt")},
    };
    // NoData is found but has no bytes, so status 0 comes with the default; Num holds the bytes 41
    // 00 00 00, and read as text it gives A and two NULs, one NUL fewer than stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreValue out;
        EXPECT_EQ(Read("HKLM", "K", c.name, "S", StoreValue("dflt"), out), c.status);
        EXPECT_EQ(out, c.value);
    }
    StoreValue out;
    // A missing key reports 2 just as a missing value does.
    EXPECT_EQ(Read("HKLM", "Missing\\Key", "V", "S", StoreValue("dflt"), out), 2);
    EXPECT_EQ(out, StoreValue("dflt"));
    // An unknown letter reads nothing yet returns 0, with out set to the default rather than left
    // as garbage.
    EXPECT_EQ(Read("HKLM", "K", "Empty", "Q", StoreValue("dflt"), out), 0);  // unknown letter
    EXPECT_EQ(out, StoreValue("dflt"));
}

TEST_F(Store, BooleanValues) {
    // B accepts true or the text False; in the hive, true becomes the two bytes ff,ff and false
    // becomes 00,00.
    EXPECT_EQ(WriteValue("HKCU", "K", "On", "B", StoreValue(true)), 0);
    EXPECT_EQ(WriteValue("HKCU", "K", "Off", "b", StoreValue("False")), 0);
    EXPECT_NE(ReadFile(HiveFile("HKEY_CURRENT_USER")).find("\"On\"=hex:ff,ff\r\n\"Off\"=hex:00,00"),
              std::string::npos);
    StoreValue out;
    EXPECT_EQ(Read("HKCU", "K", "On", "B", StoreValue(false), out), 0);
    EXPECT_EQ(out, StoreValue(true));
    EXPECT_EQ(Read("HKCU", "K", "Off", "B", StoreValue(true), out), 0);
    EXPECT_EQ(out, StoreValue(false));

    WriteFile(HiveFile("HKEY_CURRENT_USER"),
              "REGEDIT4\r\n[HKEY_CURRENT_USER\\K]\r\n\"Long\"=hex:01,00,00\r\n"
              "\"One\"=hex:00,01\r\n");
    // Three bytes do not fit the 16-bit boolean, so the read returns 234 and keeps the default.
    EXPECT_EQ(Read("HKCU", "K", "Long", "B", StoreValue(false), out), 234);
    EXPECT_EQ(out, StoreValue(false));
    // The bytes 00,01 make the little-endian number 0x0100, which is not zero, so the value reads
    // as true.
    EXPECT_EQ(Read("HKCU", "K", "One", "B", StoreValue(false), out), 0);
    EXPECT_EQ(out, StoreValue(true));  // any bit of the 16-bit number
}

TEST_F(Store, NumberValues) {
    // The extremes of int32 round-trip; the lowest is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit an int.
    for (const std::int32_t n : {0, 1, -1, 2147483647, -2147483647 - 1}) {
        EXPECT_EQ(WriteValue("HKCU", "K", "N", "D", StoreValue(n)), 0);
        StoreValue out;
        EXPECT_EQ(Read("HKCU", "K", "N", "d", StoreValue(0), out), 0);
        EXPECT_EQ(out, StoreValue(n));
    }
    EXPECT_EQ(WriteValue("HKCU", "K", "N", "D", StoreValue(" 2.5 ")), 0);  // half to even
    StoreValue out;
    Read("HKCU", "K", "N", "D", StoreValue(0), out);
    EXPECT_EQ(out, StoreValue(2));
    // true written with the letter D is stored as -1.
    EXPECT_EQ(WriteValue("HKCU", "K", "N", "D", StoreValue(true)), 0);
    Read("HKCU", "K", "N", "D", StoreValue(0), out);
    EXPECT_EQ(out, StoreValue(-1));
}

// A value that cannot take the type asked for stores nothing, and says so.
TEST_F(Store, AValueThatCannotBeConvertedIsNotReportedAsWritten) {
    // abc is no number, 9999999999 exceeds 2147483647 and maybe is no boolean, so each write
    // returns 99.
    EXPECT_EQ(WriteValue("HKCU", "K", "N", "D", StoreValue("abc")), 99);
    EXPECT_EQ(WriteValue("HKCU", "K", "N", "D", StoreValue("9999999999")), 99);
    EXPECT_EQ(WriteValue("HKCU", "K", "B", "B", StoreValue("maybe")), 99);
    StoreValue out;
    // None of them stored anything, so N is still missing: status 2 with the default 7.
    EXPECT_EQ(Read("HKCU", "K", "N", "D", StoreValue(7), out), 2);
    EXPECT_EQ(out, StoreValue(7));
}

TEST_F(Store, AnUnknownLetterCreatesTheKeyAndStoresNothing) {
    // An unknown letter returns 0 and creates the key section, but writes no value line.
    EXPECT_EQ(WriteValue("HKCU", "New\\Key", "V", "X", StoreValue("x")), 0);
    const std::string hive = ReadFile(HiveFile("HKEY_CURRENT_USER"));
    EXPECT_NE(hive.find("[HKEY_CURRENT_USER\\New\\Key]"), std::string::npos);
    EXPECT_EQ(hive.find("\"V\""), std::string::npos);
}

TEST_F(Store, RemovingWhatIsNotThereIsDone) {
    // A missing key and a missing value both count as removed, and names match in any case.
    EXPECT_EQ(RemoveValue("HKLM", "No\\Such\\Key", "V"), 0);
    WriteValue("HKLM", "K", "V", "S", StoreValue("x"));
    EXPECT_EQ(RemoveValue("HKLM", "K", "Other"), 0);
    EXPECT_EQ(RemoveValue("HKLM", "k", "v"), 0);
    StoreValue out;
    EXPECT_EQ(Read("HKLM", "K", "V", "S", StoreValue("gone"), out), 2);
    EXPECT_EQ(out, StoreValue("gone"));
}

TEST_F(Store, ProfileFileRoots) {
    WriteFile("cfg/app.ini",
              "[Sec]\r\nName=value\r\nNum=12\r\nLong=" + std::string(300, 'x') + "\r\n");
    const std::string ini = Module("cfg/app.ini");
    // A path to an existing ordinary file resolves to a profile file; the key names the section
    // and the value name names the entry.
    EXPECT_EQ(ResolveRoot(ini), RootProfileFile);
    StoreValue out;
    EXPECT_EQ(Read(ini, "sec", "name", "S", StoreValue(""), out), 0);
    EXPECT_EQ(out, StoreValue("value"));
    // A missing entry read with S gives status 0, not 2, with the default turned into the text
    // "5".
    EXPECT_EQ(Read(ini, "Sec", "Missing", "S", StoreValue(5), out), 0);
    EXPECT_EQ(out, StoreValue("5"));  // the default, as text
    // Profile text reads stop at 254 bytes, the room a 255-byte buffer leaves.
    EXPECT_EQ(Read(ini, "Sec", "Long", "S", StoreValue(""), out), 0);
    EXPECT_EQ(out, StoreValue(std::string(254, 'x')));
    EXPECT_EQ(Read(ini, "Sec", "Num", "D", StoreValue(0), out), 0);
    EXPECT_EQ(out, StoreValue(12));
    // Any letter other than S reads an integer whose default is 0, so the true passed in is
    // ignored.
    EXPECT_EQ(Read(ini, "Sec", "Missing", "B", StoreValue(true), out), 0);
    EXPECT_EQ(out, StoreValue(0));  // any other letter: an integer, 0 by default

    // An S write turns true into the text True; a D write and an unknown letter Q both return 99
    // and write nothing.
    EXPECT_EQ(WriteValue(ini, "Sec", "Name", "S", StoreValue(true)), 0);
    EXPECT_EQ(WriteValue(ini, "Sec", "Num", "D", StoreValue(1)), 99);
    EXPECT_EQ(WriteValue(ini, "Sec", "X", "Q", StoreValue(1)), 99);
    // Removing from a profile empties the entry rather than deleting its line, so Num= stays in
    // the file.
    EXPECT_EQ(RemoveValue(ini, "Sec", "Num"), 0);
    EXPECT_EQ(ReadFile("cfg/app.ini"),
              "[Sec]\r\nName=True\r\nNum=\r\nLong=" + std::string(300, 'x') + "\r\n");
}

TEST_F(Store, AProfileWriteThatFailsIsNotReportedAsDone) {
    WriteFile("cfg/app.ini", "[Sec]\r\n");
    // A folder others may write into is not written into.
    std::filesystem::permissions(Native("cfg"), std::filesystem::perms::all);
    EXPECT_EQ(WriteValue(Module("cfg/app.ini"), "Sec", "Name", "S", StoreValue("x")),
              platform::ERROR_ACCESS_DENIED);
    EXPECT_EQ(RemoveValue(Module("cfg/app.ini"), "Sec", "Name"), platform::ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile("cfg/app.ini"), "[Sec]\r\n");
}

TEST_F(Store, TheAutorunValueIsTheUsersAutostartEntry) {
    // Switching autorun off at every start, with nothing to remove, leaves no trace.
    EXPECT_EQ(RemoveValue("HKCU", kRun, "VelorinMenu"), 0);
    EXPECT_FALSE(Exists("home/.local/share/VelorinMenu"));
    EXPECT_FALSE(Exists("home/.config/autostart"));

    WriteFile("apps/VelorinMenu.exe", "");
    const std::string data = Module("apps/VelorinMenu.exe");
    // Writing the program's path under the run key makes an autostart desktop file in place of a
    // hive value; reading returns the path, and removing deletes the file again.
    EXPECT_EQ(WriteValue("HKCU", kRun, "VelorinMenu", "S", StoreValue(data)), 0);
    EXPECT_TRUE(Exists("home/.config/autostart/VelorinMenu.desktop"));
    StoreValue out;
    EXPECT_EQ(Read("HKCU", kRun, "VelorinMenu", "S", StoreValue(""), out), 0);
    EXPECT_EQ(out, StoreValue(data));
    EXPECT_EQ(RemoveValue("HKCU", kRun, "VelorinMenu"), 0);
    EXPECT_FALSE(Exists("home/.config/autostart/VelorinMenu.desktop"));
    EXPECT_EQ(RemoveValue("HKCU", kRun, "VelorinMenu"), 0);  // a missing entry is no error
    EXPECT_FALSE(Exists("home/.local/share/VelorinMenu"));   // the hive was never involved
}

// A hive as people keep it: comments, a key deletion, a value type the parser does not know,
// another root's section and a key in two sections, with the stale autorun value in both.
TEST_F(Store, ChangesToAHiveKeepEveryOtherLineByteForByte) {
    const std::string head =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; kept by hand\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
        "\"Other\"=\"keep me\" ; a note\r\n";
    const std::string stale1 = "\"VelorinMenu\"=\"C:\\\\Old\\\\VelorinMenu.exe\"\r\n";
    const std::string middle =
        "\"Wide\"=qword:0000000000000001\r\n"
        "\"VelorinMenu\"=str(9):\"not understood\"\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\r\n"
        "\"VelorinMenu\"=\"another root\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\run]\r\n";
    const std::string stale2 = "\"velorinmenu\"=hex:01,02,\\\r\n  03\r\n";
    const std::string tail = "\"Tail\"=dword:00000005\r\n";
    // The expected texts are made of these parts, so stale1 and stale2 are exactly what a removal
    // must drop, while every other byte must stay.
    WriteFile(HiveFile("HKEY_CURRENT_USER"), head + stale1 + middle + stale2 + tail);

    // As the menu switches autorun off at start.
    EXPECT_EQ(RemoveValue("HKCU", kRun, "VelorinMenu"), 0);
    // Both stale lines go: the one in the first section, and the lowercase one, with its
    // continuation line, in the section whose name differs only in case; the str(9) line, the HKLM
    // value and the deletion section all stay.
    EXPECT_EQ(ReadFile(HiveFile("HKEY_CURRENT_USER")), head + middle + tail);
    StoreValue out;
    EXPECT_EQ(Read("HKCU", kRun, "VelorinMenu", "S", StoreValue("gone"), out), 2);
    // The value whose line ends in a note is still read as keep me.
    EXPECT_EQ(Read("HKCU", kRun, "Other", "S", StoreValue(""), out), 0);
    EXPECT_EQ(out, StoreValue("keep me"));

    // Nothing left to remove: the file is not even replaced.
    struct stat before {};
    ASSERT_EQ(stat(Native(HiveFile("HKEY_CURRENT_USER")).c_str(), &before), 0);
    EXPECT_EQ(RemoveValue("HKCU", kRun, "VelorinMenu"), 0);
    struct stat after {};
    ASSERT_EQ(stat(Native(HiveFile("HKEY_CURRENT_USER")).c_str(), &after), 0);
    // An unchanged inode shows that the second removal did not replace the file with a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);

    // A value changed takes its old line's place at the end of the key's last section; a new
    // key comes as a section of its own at the end.
    EXPECT_EQ(WriteValue("HKCU", kRun, "tail", "D", StoreValue(7)), 0);
    // The name written as tail matches the existing Tail line, which keeps its stored spelling and
    // is rewritten as dword:00000007; the new key is appended after a blank line.
    EXPECT_EQ(WriteValue("HKCU", "Software\\New", "N", "D", StoreValue(1)), 0);
    EXPECT_EQ(ReadFile(HiveFile("HKEY_CURRENT_USER")),
              head + middle + "\"Tail\"=dword:00000007\r\n" +
                  "\r\n[HKEY_CURRENT_USER\\Software\\New]\r\n\"N\"=dword:00000001\r\n");
    EXPECT_EQ(Read("HKCU", kRun, "Tail", "D", StoreValue(0), out), 0);
    EXPECT_EQ(out, StoreValue(7));
}
