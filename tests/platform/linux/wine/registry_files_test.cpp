// Wine's own registry files read as the store hands values out: escapes, value forms, links,
// the 32-bit view of a win64 prefix, the header check, hostile files, and the index kept per
// file until the file is replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/utf16.h"
#include "platform/linux/wine/registry_read.h"
#include "tests/support/temp_tree.h"
#include "tests/support/wine_text.h"

using platform::common::Utf16LeToUtf8;
using platform::common::Utf8ToUtf16Le;
using platform::linux_detail::ForgetWineRegistryReads;
using platform::linux_detail::HiveLookup;
using platform::linux_detail::ReadFromWineFile;
using platform::linux_detail::WineArch;
using platform::linux_detail::WineFileArch;
using platform::linux_detail::WineView;
using namespace std::string_literals;

namespace {

// Registry value types as the store reports them: REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD and
// REG_MULTI_SZ.
constexpr std::uint32_t kSz = 1, kExpand = 2, kBinary = 3, kDword = 4, kMulti = 7;

// One system.reg body behind every test header. Sections cover each escape and value form, lines
// meant to be skipped (dword:xyz, a text with no closing quote, a key line with no closing
// bracket), a duplicate value, Wow6432Node twins, and links. The links are a chain, a two-key
// loop, and one into the user tree.
const std::string kBody =
    "\n[Software\\\\Ursa Software\\\\WinStitch] 1797177822\n"
    "#time=1d9c4e5f6a7b8c9\n"
    "#class=\"Stitch\"\n"
    "\"Path\"=\"C:\\\\Program Files\\\\WinStitch\"\n"
    "\"Escapes\"=\"say \\\"hi\\\"\\n\\r\\t\\a end\"\n"
    "\"Padded\"=\"\\xdcn\\x00efcode\"\n"
    "\"Octal\"=\"a\\1b\\0010\\101\"\n"
    "\"Pair\"=\"\\xd83d\\xde00!\"\n"
    "\"Plain\"=\"Caf\xc3\xa9\"\n"
    "@=\"default\"\n"
    "\"Expand\"=str(2):\"%ProgramFiles%\\\\X\"\n"
    "\"Multi\"=str(7):\"one\\0two\\0\"\n"
    "\"Number\"=dword:0000002a\n"
    "\"Bytes\"=hex:01,02,ab\n"
    "\"Long\"=hex(2):25,00,50,00,\\\n  41,00,\\\n  00,00\n"
    "\"Broken\"=dword:xyz\n"
    "\"Unended\"=\"no end\n"
    "\"Dup\"=\"first\"\n"
    "\"Dup\"=\"second\"\n"
    "\"Name \\\"q\\\" \\xe9\\t\"=\"named\"\n"
    "[Software\\\\Caf\\xe9 \\[1\\]] 1797177822\n"
    "\"V\"=\"accent\"\n"
    "[Software\\\\Wow6432Node\\\\Vendor\\\\Both] 1797177822\n"
    "\"Where\"=\"32\"\n"
    "[Software\\\\Vendor\\\\Both] 1797177822\n"
    "\"Where\"=\"64\"\n"
    "\"Only64\"=\"yes\"\n"
    "[Software\\\\Vendor\\\\Only64] 1797177822\n"
    "\"Where\"=\"64 only\"\n"
    "[Software\\\\Link] 1797177822\n" +
    WineLink("\\Registry\\Machine\\Software\\Ursa Software") + "[Software\\\\Chain] 1797177822\n" +
    WineLink("\\Registry\\Machine\\Software\\Link") + "[Software\\\\Loop\\\\A] 1797177822\n" +
    WineLink("\\Registry\\Machine\\Software\\Loop\\B") + "[Software\\\\Loop\\\\B] 1797177822\n" +
    WineLink("\\Registry\\Machine\\Software\\Loop\\A") + "[Software\\\\Elsewhere] 1797177822\n" +
    WineLink("\\Registry\\User\\S-1-5-21\\Software") +
    "[Software\\\\Good] 1797177822\n"
    "\"A\"=\"1\"\n"
    "[Software\\\\Bad 1797177822\n"
    "\"A\"=\"2\"\n"
    "\"B\"=\"stray\"\n";

// One expected look-up: key and value say whether keyFound and valueFound should come back set,
// and type and data matter only when value is true.
struct Case {
    const char* what;
    std::vector<std::string> path;
    const char* name;  // null: the key only
    bool key;
    bool value;
    std::uint32_t type;
    // Texts are turned into UTF-16LE before comparing, so a trailing "\0"s here becomes a two-byte
    // NUL in the wanted data.
    std::string data;  // texts in UTF-8 with their NULs, other types as bytes
};

const std::vector<Case>& Cases() {
    const std::vector<std::string> ws = {"Software", "Ursa Software", "WinStitch"};
    // Built once on first call; ws is copied into each entry, so the local vector need not outlive
    // this function.
    static const std::vector<Case> cases = {
        {"text with doubled backslashes", ws, "Path", true, true, kSz,
         "C:\\Program Files\\WinStitch\0"s},
        {"quote and C escapes", ws, "Escapes", true, true, kSz, "say \"hi\"\n\r\t\a end\0"s},
        {"\\x padded to four before a hex digit", ws, "Padded", true, true, kSz,
         "\xc3\x9cn\xc3\xaf"
         "code\0"s},
        {"octal of one to three digits", ws, "Octal", true, true, kSz,
         "a\1b\1"
         "0A\0"s},
        {"surrogate pair joined", ws, "Pair", true, true, kSz, "\xf0\x9f\x98\x80!\0"s},
        {"UTF-8 written as it is", ws, "Plain", true, true, kSz, "Caf\xc3\xa9\0"s},
        {"default value", ws, "", true, true, kSz, "default\0"s},
        {"str(2)", ws, "Expand", true, true, kExpand, "%ProgramFiles%\\X\0"s},
        {"str(7) with its zeros", ws, "Multi", true, true, kMulti, "one\0two\0\0"s},
        {"dword", ws, "Number", true, true, kDword, "\x2a\0\0\0"s},
        {"hex", ws, "Bytes", true, true, kBinary, "\x01\x02\xab"s},
        {"hex(2) over continuation lines", ws, "Long", true, true, kExpand, "%PA\0"s},
        {"broken dword passed over", ws, "Broken", true, false, 0, ""},
        {"unended text passed over", ws, "Unended", true, false, 0, ""},
        {"the later of a value twice", ws, "Dup", true, true, kSz, "second\0"s},
        {"escaped value name", ws, "Name \"q\" \xc3\xa9\t", true, true, kSz, "named\0"s},
        {"missing value", ws, "Nope", true, false, 0, ""},
        {"key only", ws, nullptr, true, false, 0, ""},
        {"key and value names in any case",
         {"SOFTWARE", "ursa software", "winstitch"},
         "path",
         true,
         true,
         kSz,
         "C:\\Program Files\\WinStitch\0"s},
        {"escaped key name", {"Software", "Caf\xc3\xa9 [1]"}, "V", true, true, kSz, "accent\0"s},
        {"a key only named by keys below",
         {"Software", "Ursa Software"},
         nullptr,
         true,
         false,
         0,
         ""},
        {"the root", {}, nullptr, true, false, 0, ""},
        {"missing key", {"Software", "Nope"}, nullptr, false, false, 0, ""},
        {"a level below a value's key",
         {"Software", "Ursa Software", "WinStitch", "Path"},
         nullptr,
         false,
         false,
         0,
         ""},
        {"through a link",
         {"Software", "Link", "WinStitch"},
         "Path",
         true,
         true,
         kSz,
         "C:\\Program Files\\WinStitch\0"s},
        {"a link key itself", {"Software", "link"}, nullptr, true, false, 0, ""},
        {"through two links",
         {"Software", "Chain", "WINSTITCH"},
         "Number",
         true,
         true,
         kDword,
         "\x2a\0\0\0"s},
        {"links in a loop", {"Software", "Loop", "A", "X"}, nullptr, false, false, 0, ""},
        {"a link to another file", {"Software", "Elsewhere"}, nullptr, false, false, 0, ""},
        {"a key before a broken key line", {"Software", "Good"}, "B", true, false, 0, ""},
        {"a broken key line passed over",
         {"Software", "Bad 1797177822"},
         nullptr,
         false,
         false,
         0,
         ""},
    };
    // The octal case traces as a, \1, b, \001 (three digits at most), a plain 0, then \101 = 65 =
    // 'A'. The padded case stops \xdc at the non-hex n but reads \x00ef as four digits before
    // "code".
    return cases;
}

// Renders a result as one comparable line, decoding only the three text types from UTF-16LE so a
// failure shows readable text and not raw bytes.
std::string Show(const HiveLookup& l) {
    const bool text = l.value.type == kSz || l.value.type == kExpand || l.value.type == kMulti;
    return std::string(l.keyFound ? "key" : "no key") +
           (l.valueFound ? ", value " + std::to_string(l.value.type) + " [" +
                               (text ? Utf16LeToUtf8(l.value.data) : l.value.data) + "]"
                         : ", no value");
}

// TempTreeTest supplies the scratch tree, Native() and WriteFile(). Every read goes through the
// per-file index that ForgetWineRegistryReads() drops.
class WineRegistryTest : public TempTreeTest {
  protected:
    // Drops the kept indexes before the base removes the tree, so no test starts with another's
    // parsed files.
    void TearDown() override {
        ForgetWineRegistryReads();
        TempTreeTest::TearDown();
    }
    // A null name asks about the key alone. Otherwise name is copied into n, which outlives the
    // call that takes its address.
    HiveLookup Read(const std::string& file, const std::vector<std::string>& path, const char* name,
                    WineView view = WineView::AsStored) {
        const std::string n = name == nullptr ? "" : name;
        return ReadFromWineFile(Native(file), path, name == nullptr ? nullptr : &n, view);
    }
    // Returns the value decoded to UTF-8 with its trailing NUL kept, or "(none)" when no value was
    // found.
    std::string Text(const std::string& file, const std::vector<std::string>& path,
                     const char* name, WineView view = WineView::AsStored) {
        const HiveLookup l = Read(file, path, name, view);
        return l.valueFound ? Utf16LeToUtf8(l.value.data) : "(none)";
    }
};

// Every case is run against both header forms, so link targets written as "\Registry\Machine\..."
// must resolve whichever root the file states.
TEST_F(WineRegistryTest, ReadsEveryFormAndEscape) {
    // Both heads Wine has written: links name "\Registry\Machine\..." under either.
    for (const char* root : {"\\\\Machine", "REGISTRY\\\\Machine"}) {
        SCOPED_TRACE(root);
        WriteFile("p/system.reg", WineHeader("win64", root) + kBody);
        for (const Case& c : Cases()) {
            const HiveLookup got = Read("p/system.reg", c.path, c.name);
            HiveLookup want;
            want.keyFound = c.key;
            want.valueFound = c.value;
            want.value.type = c.type;
            const bool text = c.type == kSz || c.type == kExpand || c.type == kMulti;
            // Only the text types are converted; a dword stays its four little-endian bytes, 0x2a
            // as 2a 00 00 00, and hex values stay raw.
            want.value.data = c.value && text ? Utf8ToUtf16Le(c.data) : c.data;
            EXPECT_EQ(Show(want), Show(got)) << c.what;
            // Compares the raw bytes and flags directly, independent of the decoding that Show
            // applies for the message.
            EXPECT_TRUE(
                got.keyFound == c.key && got.valueFound == c.value &&
                (!c.value || (got.value.type == c.type && got.value.data == want.value.data)))
                << c.what;
        }
    }
}

// In the Program32 view of a win64 machine file, a name under Software is sought first below
// Wow6432Node and then in the 64-bit tree. A win32 file or a user file gets no such redirection.
TEST_F(WineRegistryTest, ThirtyTwoBitViewOnlyOfWin64MachineFiles) {
    const std::vector<std::string> both = {"Software", "Vendor", "Both"};
    const std::vector<std::string> only64 = {"Software", "Vendor", "Only64"};
    WriteFile("w64/system.reg", WineHeader("win64") + kBody);
    WriteFile("w32/system.reg", WineHeader("win32") + kBody);
    // The \User head marks a user file, so its Program32 read below still yields the 64-bit "64".
    WriteFile("w64/user.reg", WineHeader("win64", "\\\\User\\\\S-1-5-21-0-0-0-1000") + kBody);
    // The head Wine 8 writes.
    WriteFile("wine8/system.reg", WineHeader("win64", "REGISTRY\\\\Machine") + kBody);
    WriteFile("wine8/user.reg",
              WineHeader("win64", "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000") + kBody);
    struct View {
        const char* file;
        WineView view;
        std::vector<std::string> path;
        const char* name;
        const char* want;
    };
    // The fourth row shows the fallback is per value: Wow6432Node\Vendor\Both exists but lacks
    // Only64, so the 64-bit key's "yes" is returned.
    const std::vector<View> views = {
        {"w64/system.reg", WineView::Program32, both, "Where", "32\0"},
        {"w64/system.reg", WineView::AsStored, both, "Where", "64\0"},
        {"w64/system.reg", WineView::Program32, {"software", "vendor", "both"}, "Where", "32\0"},
        {"w64/system.reg", WineView::Program32, both, "Only64", "yes\0"},
        {"w64/system.reg", WineView::Program32, only64, "Where", "64 only\0"},
        {"w64/system.reg",
         WineView::Program32,
         {"Software", "Wow6432Node", "Vendor", "Both"},
         "Where",
         "32\0"},
        {"w32/system.reg", WineView::Program32, both, "Where", "64\0"},
        {"w64/user.reg", WineView::Program32, both, "Where", "64\0"},
        {"wine8/system.reg", WineView::Program32, both, "Where", "32\0"},
        {"wine8/user.reg", WineView::Program32, both, "Where", "64\0"},
    };
    for (const View& v : views) {
        // Adds one to strlen so the wanted string carries the NUL that Text keeps.
        EXPECT_EQ(Text(v.file, v.path, v.name, v.view), std::string(v.want, strlen(v.want) + 1))
            << v.file << " " << v.path.back() << " " << v.name;
    }
    EXPECT_TRUE(Read("w64/system.reg", only64, nullptr, WineView::Program32).keyFound);
    EXPECT_EQ(WineFileArch(Native("w64/system.reg")), WineArch::Win64);
    EXPECT_EQ(WineFileArch(Native("w32/system.reg")), WineArch::Win32);
}

// Each body below must yield no key at all, not even the root, and an Unknown arch, so a file is
// judged by its first line before any section is used.
TEST_F(WineRegistryTest, OnlyWineFilesAreRead) {
    const std::string regedit =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\"
        "Software\\Ursa Software\\WinStitch]\r\n\"Path\"=\"x\"\r\n";
    const std::vector<std::pair<const char*, std::string>> files = {
        {"another version", "WINE REGISTRY Version 3\n" + kBody},
        {"header with more on its line", "WINE REGISTRY Version 22\n" + kBody},
        {"header not first", "\n" + WineHeader("win64") + kBody},
        {"a regedit file", regedit},
        {"empty", ""},
        {"binary", std::string(200000, '\xff')},
    };
    const std::vector<std::string> path = {"Software", "Ursa Software", "WinStitch"};
    for (const auto& [what, text] : files) {
        WriteFile("f/system.reg", text);
        // The same path is rewritten each round, so its index is dropped to make each body parsed
        // anew.
        ForgetWineRegistryReads();
        const HiveLookup l = Read("f/system.reg", path, "Path");
        EXPECT_FALSE(l.keyFound || l.valueFound) << what;
        EXPECT_FALSE(Read("f/system.reg", {}, nullptr).keyFound) << what;
        EXPECT_EQ(WineFileArch(Native("f/system.reg")), WineArch::Unknown) << what;
    }
    // Wine's, down to a last line without its line end.
    WriteFile("f/system.reg", "WINE REGISTRY Version 2");
    // The header alone, with no line end, is enough for the root key to exist.
    EXPECT_TRUE(Read("f/system.reg", {}, nullptr).keyFound);
    WriteFile("f/system.reg", "WINE REGISTRY Version 2\n[Software\\\\T] 1\n\"A\"=\"x\"");
    EXPECT_EQ(Text("f/system.reg", {"Software", "T"}, "A"), "x"s + '\0');
    // Not a regular file, or not there at all.
    MakeDirs("d/system.reg");
    // A FIFO with no writer would block a reader, and a directory cannot be read as text; both
    // must read as having no key, like a missing file.
    ASSERT_EQ(mkfifo(Native("fifo.reg").c_str(), 0600), 0);
    for (const char* name : {"d/system.reg", "fifo.reg", "missing.reg"}) {
        EXPECT_FALSE(Read(name, {}, nullptr).keyFound) << name;
    }
}

TEST_F(WineRegistryTest, HostileFilesStayBounded) {
    std::string deep = "Software";
    for (int i = 1; i < 512; ++i) {
        deep += "\\\\k";
    }
    std::vector<std::string> deepPath(512, "k");
    deepPath[0] = "Software";
    std::string text = WineHeader("win64");
    // A key line of megabytes (passed over), and a value line of megabytes before a short one.
    text += "[Software\\\\" + std::string(3 << 20, 'h') + "] 1\n\"A\"=\"lost\"\n";
    text += "[Software\\\\Big] 1\n\"Huge\"=\"" + std::string(3 << 20, 'v') +
            "\"\n\"Small\"=dword:00000003\n";
    text += "[" + deep + "] 1\n\"D\"=dword:00000001\n";
    text += "[" + deep + "\\\\k] 1\n\"D\"=dword:00000002\n";  // one level too deep
    // Many links each leading to the next, more than a look-up follows.
    for (int i = 0; i < 20; ++i) {
        text += "[Software\\\\L" + std::to_string(i) + "] 1\n" +
                WineLink("\\Registry\\Machine\\Software\\L" + std::to_string(i + 1));
    }
    text += "[Software\\\\L20] 1\n\"End\"=\"reached\"\n";
    // A key linking to itself must end the look-up, and the following section must still be read
    // normally.
    text += "[Software\\\\Self] 1\n" + WineLink("\\Registry\\Machine\\Software\\Self");
    text += "[Software\\\\After] 1\n\"A\"=\"after\"\n";
    WriteFile("h/system.reg", text);

    EXPECT_TRUE(Read("h/system.reg", deepPath, "D").valueFound);
    deepPath.push_back("k");
    EXPECT_FALSE(Read("h/system.reg", deepPath, "D").keyFound);
    EXPECT_EQ(Text("h/system.reg", {"Software", "L13"}, "End"), "reached"s + '\0');
    EXPECT_FALSE(Read("h/system.reg", {"Software", "L0"}, "End").keyFound);
    EXPECT_FALSE(Read("h/system.reg", {"Software", "Self", "X"}, nullptr).keyFound);
    EXPECT_EQ(Text("h/system.reg", {"Software", "After"}, "A"), "after"s + '\0');
    EXPECT_FALSE(Read("h/system.reg", {"Software", std::string(3 << 20, 'h')}, "A").keyFound);
    EXPECT_EQ(Read("h/system.reg", {"Software", "Big"}, "Huge").value.data.size(),
              ((3u << 20) + 1) * 2);
    EXPECT_TRUE(Read("h/system.reg", {"Software", "big"}, "Small").valueFound);
}

// Replacement by rename gives the path a new file, so the kept index must be rebuilt. The stored
// arch, a moved value and a vanished key all have to reflect the new contents.
TEST_F(WineRegistryTest, AFileReplacedIsReadAfresh) {
    const std::vector<std::string> path = {"Software", "Vendor", "Only64"};
    WriteFile("p/system.reg", WineHeader("win64") + kBody);
    ASSERT_EQ(Text("p/system.reg", path, "Where"), "64 only"s + '\0');
    // Wine saves by renaming a new file over the old one; here the key moves too.
    WriteFile("p/system.reg.new", WineHeader("win32") + "[Software\\\\Other] 1\n\"X\"=\"y\"\n" +
                                      "[Software\\\\Vendor\\\\Only64] 1\n\"Where\"=\"moved\"\n");
    // The rename swaps the file under the same name, the way the comment above says Wine saves.
    ASSERT_EQ(std::rename(Native("p/system.reg.new").c_str(), Native("p/system.reg").c_str()), 0);
    EXPECT_EQ(Text("p/system.reg", path, "Where"), "moved"s + '\0');
    // The header changed from win64 to win32, so WineFileArch must come from the new file too.
    EXPECT_EQ(WineFileArch(Native("p/system.reg")), WineArch::Win32);
    // The old body's key must be gone, which shows the new index did not merge into the old one.
    EXPECT_FALSE(Read("p/system.reg", {"Software", "Ursa Software"}, nullptr).keyFound);
}

}  // namespace
