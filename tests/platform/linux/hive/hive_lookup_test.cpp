// Reads answered from an index of the file's keys against the parsed tree: for a table of
// hives, hostile ones among them, every key and value each tree holds (and near misses) is
// looked up both ways, from bytes in memory and through a real file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/common/utf16.h"
#include "platform/linux/hive/hive_index.h"
#include "platform/linux/hive/hive_parse.h"
#include "platform/linux/hive/hive_read.h"
#include "tests/support/temp_tree.h"

using platform::common::Utf8ToUtf16Le;
using platform::linux_detail::ForgetHiveIndexes;
using platform::linux_detail::HiveFileKind;
using platform::linux_detail::HiveIndex;
using platform::linux_detail::HiveKey;
using platform::linux_detail::HiveLookup;
using platform::linux_detail::HiveReadAt;
using platform::linux_detail::LookUpInHive;
using platform::linux_detail::LookUpInTree;
using platform::linux_detail::LookUpStatus;
using platform::linux_detail::ParseHive;
using platform::linux_detail::ReadFromHive;

namespace {

// The same root goes to ParseHive, Build and every look-up, so the tree and the index are made
// from the same sections.
constexpr const char* kRoot = "HKEY_LOCAL_MACHINE";
// Most cases begin with this header so that their bytes read as a hive.
const std::string kV5 = "Windows Registry Editor Version 5.00\r\n";

struct Query {
    std::vector<std::string> path;
    bool value;  // false: the key only
    // An empty name asks for the default value, which a file writes as @.
    std::string name;
};

// Path {"Software", "T"} with value "A" shows as \Software\T : "A"; a key-only query of the root
// shows as an empty string.
std::string Show(const Query& q) {
    std::string s;
    for (const std::string& level : q.path) {
        s += "\\" + level;
    }
    return s + (q.value ? " : \"" + q.name + "\"" : "");
}

// Type and data appear only when valueFound is set, so whatever a look-up leaves in value when it
// finds no value never makes two answers differ.
std::string Show(const HiveLookup& l) {
    return std::string(l.keyFound ? "key" : "no key") +
           (l.valueFound ? ", value " + std::to_string(l.value.type) + " [" + l.value.data + "]"
                         : ", no value");
}

// Swaps the case of ASCII letters only, the two cases being 32 apart: "Path" becomes "pATH", while
// digits and bytes above 0x7F stay as they are.
std::string Flip(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return s;
}

// Every key of the tree and each of its values, every key with every name the tree uses,
// each in flipped case too, and keys and names that are not there.
void Gather(const HiveKey& key, std::vector<std::string>& path, std::set<std::string>& names,
            std::vector<std::vector<std::string>>& paths, std::size_t most) {
    // The path is recorded before descending, so the root's empty path comes first and inner keys
    // are queried too, not only the leaves.
    paths.push_back(path);
    // A few names of each key are enough: they are looked up under every key.
    for (const auto& v : key.Values()) {
        // The cap counts the whole shared set, seeds included: with a cap of 8 and four seeds, at
        // most four new names of the tree join.
        if (names.size() >= most) {
            break;
        }
        names.insert(v.name);
    }
    for (const auto& child : key.Children()) {
        path.push_back(child->Name());
        Gather(*child, path, names, paths, most);
        path.pop_back();
    }
}

// Fewer names for a large file, whose key of many values each look-up reads through.
std::vector<Query> QueriesFor(const HiveKey& root, std::size_t fileSize) {
    std::vector<std::string> path;
    // The empty name is the default value, "missing" is in no hive here, and "A" and "Path" are
    // held by several hives, so they are also asked for under keys that lack them.
    std::set<std::string> names = {"", "missing", "A", "Path"};
    // Paths that need not exist; the lowercase "software\T" must still find T.
    std::vector<std::vector<std::string>> paths = {{"Software"}, {"software", "T"}, {"Nope"}};
    Gather(root, path, names, paths, fileSize > 100000 ? 8 : 60);
    std::vector<Query> queries;
    for (const auto& p : paths) {
        std::vector<std::string> flipped;
        for (const std::string& level : p) {
            flipped.push_back(Flip(level));
        }
        // One more level that no hive has, so even an existing parent must give no key.
        std::vector<std::string> below = p;
        below.push_back("missing");
        // With n names, each path yields 3 × (1 + 2n) queries: 27 for the four seeds alone.
        const std::vector<std::string>* forms[] = {&p, &flipped, &below};
        for (const std::vector<std::string>* q : forms) {
            queries.push_back({*q, false, ""});
            for (const std::string& name : names) {
                queries.push_back({*q, true, name});
                queries.push_back({*q, true, Flip(name)});
            }
        }
    }
    return queries;
}

// Holds bytes by reference, so the string must outlive the returned function. A read that starts
// past the end gives an empty string, one that runs over the end is cut short by substr, and true
// is returned either way.
HiveReadAt ReadFrom(const std::string& bytes) {
    return [&bytes](std::uint64_t offset, std::size_t length, std::string& out) {
        out = offset < bytes.size() ? bytes.substr(offset, length) : std::string();
        return true;
    };
}

struct HiveCase {
    const char* what;
    std::string bytes;
};

std::string Utf16File(const std::string& text) {
    // FF FE is the UTF-16 little-endian byte-order mark.
    return "\xFF\xFE" + Utf8ToUtf16Le(text);
}

// Key Software\T with "A" first, then count dword values named v0, v1 and so on.
std::string ManyValues(int count) {
    std::string text = kV5 + "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n\"A\"=\"kept\"\r\n";
    for (int i = 0; i < count; ++i) {
        text += "\"v" + std::to_string(i) + "\"=dword:0\r\n";
    }
    return text;
}

// The files come out as different kinds; the test compares whatever kind each one yields.
std::vector<HiveCase> Hives() {
    // One key is set, respelled in another case with doubled and trailing backslashes, cleared,
    // refilled, and shadowed by another root and by a deletion section, with unreadable lines at
    // its end.
    const std::string body =
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n"
        "@=\"default\"\r\n"
        "\"Path\"=\"C:\\\\Program Files\\\\X\"\r\n"
        "\"A\"=dword:0000002a\r\n"
        "\"Bin\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"Exp\"=hex(2):25,00,41,00,00,00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\T]\r\n"
        "\"Path\"=\"of another root\"\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\T]\r\n"
        "\"Path\"=\"in a deletion\"\r\n"
        "[hkey_local_machine\\SOFTWARE\\\\t\\]\r\n"
        "\"path\"=\"last one wins\"\r\n"
        "\"A\"=-\r\n"
        "\"Gone\"=\"for a while\"\r\n"
        "\"Gone\"=-\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Deep\\Er\\Key]\r\n"
        "\"D\"=\"deep\"\r\n"
        "[HKEY_LOCAL_MACHINE]\r\n"
        "\"R\"=\"on the root\"\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n"
        "\"Gone\"=\"back\"\r\n"
        "\"Bad\"=hex:1,2,,3\r\n"
        "\"Bad\"=dword:123456789\r\n";
    std::vector<HiveCase> cases = {
        {"ordinary, CR LF", kV5 + body},
        {"ordinary, LF", kV5 + "\n[HKEY_LOCAL_MACHINE\\A]\n\"A\"=\"1\"\n[HKEY_LOCAL_MACHINE\\B]\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kV5 + body},
        {"UTF-16 with a byte-order mark", Utf16File(kV5 + body)},
        {"UTF-16 of odd length", Utf16File(kV5 + body) + "x"},
        {"UTF-16 with a lone surrogate at a line end",
         Utf16File(kV5 + "[HKEY_LOCAL_MACHINE\\S]\r\n\"A\"=\"x\"") + "\x00\xD8\n\x00" +
             Utf8ToUtf16Le("\"B\"=\"y\"\r\n")},
        {"REGEDIT4, Windows-1252 lines",
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Caf\xe9]\r\n\"N\xe9\"=\"caf\xe9\"\r\n"
         "\"X\"=hex(2):25,41,25,00\r\n"},
        {"hex going on over a line that looks like a section",
         kV5 + "[HKEY_LOCAL_MACHINE\\H]\r\n\"Bin\"=hex:01,\\\r\n[HKEY_LOCAL_MACHINE\\Not]\r\n"
               "\"After\"=\"still H\"\r\n"},
        {"hex going on past the end of the file",
         kV5 + "[HKEY_LOCAL_MACHINE\\H]\r\n\"Bin\"=hex:01,02,\\"},
        {"a section line without its bracket",
         kV5 + "[HKEY_LOCAL_MACHINE\\Open\r\n\"A\"=\"1\"\r\n[HKEY_LOCAL_MACHINE\\Shut]\r\n"
               "\"A\"=\"2\"\r\n"},
        {"blanks before sections and values",
         kV5 + "  \t[HKEY_LOCAL_MACHINE\\Sp]  \r\n   \"A\" = \"1\"  \r\n"},
        {"a section at the end without a line end", kV5 + "[HKEY_LOCAL_MACHINE\\Last]"},
        {"a long section",
         kV5 + "[HKEY_LOCAL_MACHINE\\Long]\r\n" +
             [] {
                 // 3000 values over 700 names, each name holding its last setting: V0 is last set
                 // at i = 2800, to "2800".
                 std::string s;
                 for (int i = 0; i < 3000; ++i) {
                     s += "\"V" + std::to_string(i % 700) + "\"=\"" + std::to_string(i) + "\"\r\n";
                 }
                 // The replace leaves 1000 'a' digits without commas; a section follows, so a key
                 // that comes after a long section is asked for too.
                 return s + "\"A\"=hex:" + std::string(3000, '0').replace(0, 3000, 1000, 'a') +
                        "\r\n[HKEY_LOCAL_MACHINE\\After]\r\n\"A\"=\"1\"\r\n";
             }()},
        {"a key too deep",
         kV5 +
             [] {
                 std::string s = "[HKEY_LOCAL_MACHINE";
                 // The loop runs kMaxKeyDepth + 1 times, one level past the constant; the key k
                 // that follows shares the deep key's first level.
                 for (std::size_t i = 0; i <= platform::linux_detail::kMaxKeyDepth; ++i) {
                     s += "\\k";
                 }
                 return s + "]\r\n\"A\"=\"1\"\r\n[HKEY_LOCAL_MACHINE\\k]\r\n\"B\"=\"2\"\r\n";
             }()},
        {"foreign", "WINE REGISTRY Version 2\n[Software\\\\T] 1797177822\n\"A\"=\"1\"\n"},
        {"empty", " \r\n\r\n"},
        {"nothing", ""},
        {"refused: many deep distinct keys",
         kV5 +
             [] {
                 std::string s;
                 for (int i = 0; i < 40; ++i) {
                     s += "[HKEY_LOCAL_MACHINE";
                     // The letter at level k is 'a' + (i + k) mod 26, so the paths of neighbouring
                     // i differ at every level.
                     for (int k = 0; k < 500; ++k) {
                         s += "\\" + std::string(1, static_cast<char>('a' + (i + k) % 26));
                     }
                     s += "]\n";
                 }
                 return s;
             }()},
        {"refused: many small values", ManyValues(40000)},
        {"many small values, just kept", ManyValues(20000)},
        {"UTF-16, many small values", Utf16File(ManyValues(5000) + body)},
        {"one value set over and over, kept",
         kV5 + "[HKEY_LOCAL_MACHINE\\T]\r\n" +
             [] {
                 std::string s;
                 // "b" is never set, only deleted; the last setting comes at i = 39999 and gives
                 // dword:9.
                 for (int i = 0; i < 40000; ++i) {
                     s += "\"A\"=dword:" + std::to_string(i % 10) + "\r\n\"b\"=-\r\n";
                 }
                 return s;
             }()},
    };
    return cases;
}

void ExpectSame(const HiveLookup& want, const HiveLookup& got) {
    EXPECT_EQ(Show(got), Show(want));
}

TEST(HiveLookup, AnswersAsTheParsedTreeDoes) {
    for (const HiveCase& c : Hives()) {
        SCOPED_TRACE(c.what);
        HiveKey tree(kRoot);
        const HiveFileKind kind = ParseHive(c.bytes, kRoot, tree);
        HiveIndex index;
        EXPECT_EQ(index.Build(c.bytes, kRoot), kind);
        const HiveReadAt read = ReadFrom(c.bytes);
        for (const Query& q : QueriesFor(tree, c.bytes.size())) {
            SCOPED_TRACE(Show(q));
            HiveLookup got;
            // The status must be Done, not Stale, since read serves the very bytes the index was
            // built from; a null name asks for the key alone.
            ASSERT_EQ(LookUpInHive(index, read, kRoot, q.path, q.value ? &q.name : nullptr, got),
                      LookUpStatus::Done);
            ExpectSame(LookUpInTree(tree, q.path, q.value ? &q.name : nullptr), got);
        }
    }
}

TEST(HiveLookup, TheIndexIsSmallBesideTheFile) {
    std::string text = kV5;
    for (int i = 0; i < 20000; ++i) {
        text += "[HKEY_LOCAL_MACHINE\\Software\\Vendor " + std::to_string(i % 100) + "\\Product " +
                std::to_string(i) +
                "]\r\n\"InstallLocation\"=\"C:\\\\Program Files\\\\Product\"\r\n"
                "\"Flags\"=dword:00000001\r\n";
    }
    HiveIndex index;
    ASSERT_EQ(index.Build(text, kRoot), HiveFileKind::Regedit);
    // The index must take less than a fifth of the text's size.
    EXPECT_LT(index.Footprint() * 5, text.size());
}

// An index of one file over the bytes of another: what it names elsewhere is not taken for
// the key, and the caller parses the file whole.
TEST(HiveLookup, AnIndexThatNoLongerFitsItsFileIsSeenStale) {
    const std::string before = kV5 + "[HKEY_LOCAL_MACHINE\\A]\r\n\"V\"=\"1\"\r\n";
    HiveIndex index;
    index.Build(before, kRoot);
    // One blank line more moves every section two bytes later than the index has it.
    const std::string movedOn = kV5 + "\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"V\"=\"2\"\r\n";
    // The same length as before, but the section the index recorded for A now names B.
    const std::string otherKey = kV5 + "[HKEY_LOCAL_MACHINE\\B]\r\n\"V\"=\"2\"\r\n";
    const std::string name = "V";
    for (const std::string* now : {&movedOn, &otherKey}) {
        HiveLookup got;
        EXPECT_EQ(LookUpInHive(index, ReadFrom(*now), kRoot, {"A"}, &name, got),
                  LookUpStatus::Stale);
    }
}

class HiveFileLookup : public TempTreeTest {};

// Through the file: the same answers, and a changed file is read anew however it was
// changed, also in place at the same size with its times put back.
TEST_F(HiveFileLookup, ReadsTheFileAsItIsNow) {
    // One path is rewritten for every case, so each read must see the latest bytes.
    const std::string file = Native("hive.reg");
    for (const HiveCase& c : Hives()) {
        SCOPED_TRACE(c.what);
        WriteFile("hive.reg", c.bytes);
        HiveKey tree(kRoot);
        // The kind is not checked here; the tree is the expected answer whatever the kind is.
        ParseHive(c.bytes, kRoot, tree);
        for (const Query& q : QueriesFor(tree, c.bytes.size())) {
            SCOPED_TRACE(Show(q));
            ExpectSame(LookUpInTree(tree, q.path, q.value ? &q.name : nullptr),
                       ReadFromHive(file, kRoot, q.path, q.value ? &q.name : nullptr));
        }
    }
    const std::string name = "V";
    WriteFile("hive.reg", kV5 + "[HKEY_LOCAL_MACHINE\\A]\r\n\"V\"=\"1\"\r\n");
    // String data comes back as UTF-16LE with a two-byte zero terminator.
    EXPECT_EQ(ReadFromHive(file, kRoot, {"A"}, &name).value.data, Utf8ToUtf16Le("1") + '\0' + '\0');
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The same size as the file before: only the key letter and the data letter differ.
    WriteFile("hive.reg", kV5 + "[HKEY_LOCAL_MACHINE\\B]\r\n\"V\"=\"2\"\r\n");
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // With the times restored, neither size nor times can tell the new file from the old one.
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_FALSE(ReadFromHive(file, kRoot, {"A"}, &name).keyFound);
    EXPECT_EQ(ReadFromHive(file, kRoot, {"B"}, &name).value.data, Utf8ToUtf16Le("2") + '\0' + '\0');
    // Drops the indexes kept between calls; the next read builds its index anew.
    ForgetHiveIndexes();
    EXPECT_TRUE(ReadFromHive(file, kRoot, {"B"}, nullptr).keyFound);
    ASSERT_EQ(unlink(file.c_str()), 0);
    EXPECT_FALSE(ReadFromHive(file, kRoot, {"B"}, nullptr).keyFound);
    // Yet the root, asked for with an empty path, is found even without the file.
    EXPECT_TRUE(ReadFromHive(file, kRoot, {}, nullptr).keyFound);
}

}  // namespace
