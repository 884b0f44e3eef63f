// The hive file format on its own: every accepted form of a file and of a value, and the
// writer's output reading back to the very same bytes.
#include <gtest/gtest.h>

#include "platform/common/utf16.h"
#include "platform/linux/hive/hive_parse.h"
#include "platform/linux/hive/hive_write.h"

using platform::common::Utf8ToUtf16Le;
using platform::linux_detail::HiveFileKind;
using platform::linux_detail::HiveKey;
using platform::linux_detail::HiveValue;
using platform::linux_detail::kMaxKeyDepth;
using platform::linux_detail::ParseHive;
using platform::linux_detail::WriteHive;

namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE";

// W("abc") is six bytes: UTF-16LE with no terminator.
std::string W(const std::string& utf8) {
    return Utf8ToUtf16Le(utf8);
}
// Wz("a") is four bytes: the character and the two-byte zero terminator that parsed strings carry.
std::string Wz(const std::string& utf8) {
    return Utf8ToUtf16Le(utf8) + std::string(2, '\0');
}

// The one value of key "Software\T" in a file made of the header and the value's lines.
const HiveValue* ParseOne(const std::string& header, const std::string& lines, HiveKey& root) {
    // The value's lines follow a blank line and the section of Software\T, and they end with a
    // line end.
    ParseHive(header + "\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\T]\r\n" + lines + "\r\n", kRoot,
              root);
    HiveKey* key = root.Find({"Software", "T"});
    // Returns null when the key is missing or holds anything other than exactly one value, so a
    // line that made no value, or made two, fails the caller's ASSERT_NE.
    if (key == nullptr || key->Values().size() != 1) {
        return nullptr;
    }
    return &key->Values().front();
}

// Every value of every key, in order, as one comparable text.
std::string Dump(const HiveKey& key, const std::string& path = "") {
    // Values come before child sections and keep their stored order, so Dump compares order as
    // well; a value N of type 4 under Software reads \Software|N|4| followed by its raw bytes.
    std::string out;
    for (const HiveValue& v : key.Values()) {
        out += path + "|" + v.name + "|" + std::to_string(v.type) + "|" + v.data + "\n";
    }
    for (const auto& child : key.Children()) {
        // A child's section line is "[" + path + "\" + name + "]", so a first-level key shows as
        // [\Software].
        out += "[" + path + "\\" + child->Name() + "]\n";
        out += Dump(*child, path + "\\" + child->Name());
    }
    return out;
}

struct ValueCase {
    const char* header;
    const char* lines;
    const char* name;
    platform::DWORD type;
    std::string data;
};

}  // namespace

TEST(HiveParse, ReadsEveryValueForm) {
    const char* v5 = "Windows Registry Editor Version 5.00";
    const char* v4 = "REGEDIT4";
    const ValueCase cases[] = {
        {v5, R"("Path"="C:\\Program Files\\X")", "Path", 1, Wz("C:\\Program Files\\X")},
        {v5, R"(@="default")", "", 1, Wz("default")},
        {v5, R"("Q"="say \"hi\"")", "Q", 1, Wz("say \"hi\"")},
        {v5, R"("E"="a\nb\rc\0d")", "E", 1, Wz(std::string("a\nb\rc\0d", 7))},
        {v5, R"("U"="kept \q as is")", "U", 1, Wz("kept \\q as is")},
        {v5, R"("Emb\"ed"="")", "Emb\"ed", 1, Wz("")},
        {v5, "\"D\"=dword:0000002a", "D", 4, std::string("\x2a\0\0\0", 4)},
        {v5, "\"D\"=DWORD:FFFFFFFF", "D", 4, std::string("\xff\xff\xff\xff", 4)},
        {v5, "\"B\"=hex:01,ab,FF", "B", 3, "\x01\xab\xff"},
        {v5, "\"B\"=hex:", "B", 3, ""},
        {v5, "\"B\"=hex:01,\\\r\n  02,\\\r\n  03", "B", 3, "\x01\x02\x03"},
        {v5, "\"X\"=hex(2):25,00,41,00,25,00,00,00", "X", 2, std::string("%\0A\0%\0\0\0", 8)},
        {v5, "\"Q\"=hex(b):01,02,03,04,05,06,07,08", "Q", 11, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {v5, "\"N\"=hex(0):", "N", 0, ""},
        {v5, "\"Big\"=hex(80000001):aa", "Big", 0x80000001u, "\xaa"},
        {v5, "  \"Sp\" = \"spaced\"  ", "Sp", 1, Wz("spaced")},
        // REGEDIT4 keeps the string types' hex data in the ANSI code page.
        {v4, "\"X\"=hex(2):25,41,25,00", "X", 2, std::string("%\0A\0%\0\0\0", 8)},
        {v4, "\"S\"=\"plain\"", "S", 1, Wz("plain")},
        {v4, "\"C\"=\"caf\xe9\"", "C", 1, Wz("caf\xc3\xa9")},  // a Windows-1252 line
    };
    // Each case stands alone on a fresh root; under REGEDIT4, the single bytes 25,41,25,00 of
    // hex(2) come out as the same UTF-16 as in the version 5 case.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.lines);
        HiveKey root;
        const HiveValue* v = ParseOne(c.header, c.lines, root);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->name, c.name);
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->data, c.data);
    }
}

TEST(HiveParse, PassesOverWhatItCannotRead) {
    // Each line is passed over on its own: the good line after it is still read into K, and the
    // file stays Regedit.
    const char* bad[] = {
        "\"D\"=dword:123456789",    // nine digits
        "\"D\"=dword:",             //
        "\"D\"=dword:12g4",         //
        "\"B\"=hex:1,2,,3",         // an empty place inside
        "\"B\"=hex:100",            // three digits
        "\"B\"=hex(zz):01",         //
        "\"B\"=hex(1:01",           //
        "\"S\"=\"unterminated",     //
        "\"S\"=\"text\" trailing",  //
        "\"S\" \"no equals\"",      //
        "\"S\"=something",          //
        "name=\"unquoted name\"",   //
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        HiveKey root;
        EXPECT_EQ(
            ParseHive(std::string("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\"
                                  "K]\n") +
                          line + "\n\"Good\"=\"yes\"\n",
                      kRoot, root),
            HiveFileKind::Regedit);
        HiveKey* key = root.Find({"K"});
        ASSERT_NE(key, nullptr);
        // Exactly one value: the bad line added nothing and did not swallow the line after it.
        ASSERT_EQ(key->Values().size(), 1u);
        EXPECT_EQ(key->Values().front().name, "Good");
    }
}

TEST(HiveParse, KeysOfOtherRootsDeletionsAndCommentsAreLeftOut) {
    HiveKey root;
    // The sections for HKEY_CURRENT_USER and the deletion section carry values that must not
    // appear; C2 is set and then deleted with =-; the last section spells Kept in lowercase.
    ParseHive(
        "Windows Registry Editor Version 5.00\n"
        "; a comment\n"
        "[HKEY_CURRENT_USER\\Other]\n\"A\"=\"1\"\n"
        "[-HKEY_LOCAL_MACHINE\\Gone]\n\"B\"=\"2\"\n"
        "[HKEY_LOCAL_MACHINE\\Kept\\\\Deep]\n\"C\"=\"3\"\n\"C2\"=\"4\"\n\"C2\"=-\n"
        "[hkey_local_machine\\kept]\n\"D\"=\"5\"\n",
        kRoot, root);
    EXPECT_EQ(root.FindChild("Other"), nullptr);
    EXPECT_EQ(root.FindChild("Gone"), nullptr);
    // The key is found regardless of case, while it keeps the spelling it was made with.
    HiveKey* deep = root.Find({"KEPT", "deep"});
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Name(), "Deep");
    EXPECT_NE(deep->FindValue("c"), nullptr);
    EXPECT_EQ(deep->FindValue("C2"), nullptr);
    // The lowercase section added D to the same Kept key rather than making a second key.
    ASSERT_NE(root.Find({"Kept"}), nullptr);
    EXPECT_NE(root.Find({"Kept"})->FindValue("D"), nullptr);
}

TEST(HiveParse, TellsHivesFromOtherFiles) {
    HiveKey a, b, c, d;
    // Empty and blank files are Empty, text without a known header is Foreign, and a UTF-8
    // byte-order mark before REGEDIT4 still gives Regedit.
    EXPECT_EQ(ParseHive("", kRoot, a), HiveFileKind::Empty);
    EXPECT_EQ(ParseHive("\r\n  \r\n", kRoot, b), HiveFileKind::Empty);
    EXPECT_EQ(ParseHive("[section]\nkey=value\n", kRoot, c), HiveFileKind::Foreign);
    EXPECT_EQ(ParseHive("\xEF\xBB\xBFREGEDIT4\n", kRoot, d), HiveFileKind::Regedit);
}

TEST(HiveParse, KeysDeeperThanTheRegistryAllowsAreLeftOut) {
    std::string deep = "[HKEY_LOCAL_MACHINE";
    for (int i = 0; i < 600; ++i) {
        deep += "\\k";
    }
    HiveKey root;
    ParseHive("REGEDIT4\n" + deep + "]\n\"A\"=\"1\"\n", kRoot, root);
    // Nothing is made, not even the first levels of the deep path.
    EXPECT_TRUE(root.Children().empty());
}

// The same content in each accepted form of a file reads the same, and what the writer makes
// of it reads back to identical bytes, unknown value types included.
TEST(HiveParse, EveryFileFormRoundTripsThroughTheWriter) {
    // OddSz holds three bytes of hex(1), Bin runs over two lines, and Empty is a key with no
    // values.
    const std::string body5 =
        "[HKEY_LOCAL_MACHINE\\Software\\Caf\xc3\xa9]\r\n"
        "@=\"d\xc3\xa9\"\r\n"
        "\"Path\"=\"C:\\\\X \\\"Y\\\"\"\r\n"
        "\"N\"=dword:00000010\r\n"
        "\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
        "  17,18,19,1a,1b,1c,1d,1e,1f,20\r\n"
        "\"Exp\"=hex(2):25,00,50,00,25,00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
        "\"QW\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"None\"=hex(0):\r\n"
        "\"OddSz\"=hex(1):41,00,42\r\n"
        "\"Slash\"=\"a\\\\b\"\r\n"
        "\"Ctl\"=\"a\\nb\\0c\"\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Empty]\r\n";
    const std::string text5 = "Windows Registry Editor Version 5.00\r\n\r\n" + body5;
    HiveKey reference;
    ASSERT_EQ(ParseHive(text5, kRoot, reference), HiveFileKind::Regedit);
    const std::string expected = Dump(reference);
    ASSERT_NE(reference.Find({"Software", "Empty"}), nullptr);
    // UTF-16 with an odd length has no REGEDIT4 form.
    ASSERT_TRUE(reference.Find({"Software", "Caf\xc3\xa9"})->RemoveValue("OddSz"));
    const std::string expected4 = Dump(reference);

    // Index 3 is the REGEDIT4 form, checked against expected4. Its hex(2) 25,50,25,00 widens to
    // 25,00,50,00,25,00,00,00 and its hex(7) 61,00,62,00,00 to 61,00,00,00,62,00,00,00,00,00,
    // matching the version 5 bytes.
    const std::string forms[] = {
        text5,
        "\xEF\xBB\xBF" + text5,
        "\xFF\xFE" + W(text5),
        // REGEDIT4: the string types' hex data in ANSI, the text in Windows-1252.
        "REGEDIT4\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Caf\xe9]\n"
        "@=\"d\xe9\"\n"
        "\"Path\"=\"C:\\\\X \\\"Y\\\"\"\n"
        "\"N\"=dword:00000010\n"
        "\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
        "  17,18,19,1a,1b,1c,1d,1e,1f,20\n"
        "\"Exp\"=hex(2):25,50,25,00\n"
        "\"Multi\"=hex(7):61,00,62,00,00\n"
        "\"QW\"=hex(b):01,00,00,00,00,00,00,00\n"
        "\"None\"=hex(0):\n"
        "\"Slash\"=\"a\\\\b\"\n"
        "\"Ctl\"=\"a\\nb\\0c\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Empty]\n",
    };
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(i);
        HiveKey parsed;
        ASSERT_EQ(ParseHive(forms[i], kRoot, parsed), HiveFileKind::Regedit);
        const std::string& want = i == 3 ? expected4 : expected;
        EXPECT_EQ(Dump(parsed), want);
        // Parse, write, then parse again: the second dump must match, and writing it once more
        // must give the very same text, so the writer's output is a fixed point.
        const std::string written = WriteHive(parsed, kRoot);
        HiveKey again;
        ASSERT_EQ(ParseHive(written, kRoot, again), HiveFileKind::Regedit);
        EXPECT_EQ(Dump(again), want);
        EXPECT_EQ(WriteHive(again, kRoot), written);
    }
}

TEST(HiveParse, WriterUsesTheReadableFormsWhereTheyHoldTheBytes) {
    HiveKey root;
    HiveKey& key = root.GetOrAddChild("K");
    key.SetValue({"", 1, Wz("text \\ \"q\"")});
    key.SetValue({"NoNul", 1, W("abc")});
    key.SetValue({"D", 4, std::string("\x01\x02\x03\x04", 4)});
    key.SetValue({"D3", 4, std::string("\x01\x02\x03", 3)});
    key.SetValue({"B", 3, "\xff\xff"});
    const std::string text = WriteHive(root, kRoot);
    EXPECT_EQ(text,
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\K]\r\n"
              "@=\"text \\\\ \\\"q\\\"\"\r\n"
              "\"NoNul\"=hex(1):61,00,62,00,63,00\r\n"
              "\"D\"=dword:04030201\r\n"
              "\"D3\"=hex(4):01,02,03\r\n"
              "\"B\"=hex:ff,ff\r\n"
              "\r\n");
}

TEST(HiveParse, NamesAreFoundWithoutRegardToCaseAndKeepTheirSpelling) {
    HiveKey root;
    HiveKey& key = root.GetOrAddChild("MixedCase");
    // Another spelling of the same name gives back the same child object.
    EXPECT_EQ(&root.GetOrAddChild("MIXEDCASE"), &key);
    key.SetValue({"Value", 1, Wz("a")});
    // Setting VALUE replaces the data of Value and keeps the first spelling.
    key.SetValue({"VALUE", 1, Wz("b")});
    ASSERT_EQ(key.Values().size(), 1u);
    EXPECT_EQ(key.Values().front().name, "Value");
    EXPECT_EQ(key.FindValue("value")->data, Wz("b"));
    EXPECT_TRUE(key.RemoveValue("vAlUe"));
    // Removal ignores case too, and it reports false once the value is gone.
    EXPECT_FALSE(key.RemoveValue("value"));
}

// What a hostile file can make of the parser and the writer stays in proportion to it.
TEST(HiveParse, HostileFilesStayInProportion) {
    // 100000 values, each deleted later: the key must remain, with no values left in it.
    std::string many = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n";
    for (int i = 0; i < 100000; ++i) {
        many += "\"v" + std::to_string(i) + "\"=\"x\"\n";
    }
    for (int i = 0; i < 100000; ++i) {
        many += "\"v" + std::to_string(i) + "\"=-\n";
    }
    HiveKey root;
    ParseHive(many, kRoot, root);
    ASSERT_NE(root.FindChild("K"), nullptr);
    EXPECT_TRUE(root.FindChild("K")->Values().empty());

    std::string deep = "REGEDIT4\n[HKEY_LOCAL_MACHINE";
    for (std::size_t i = 0; i < kMaxKeyDepth; ++i) {
        deep += "\\" + std::string(200, 'k');
    }
    deep += "]\n\"A\"=\"1\"\n";
    HiveKey deepRoot;
    ParseHive(deep, kRoot, deepRoot);
    const std::string written = WriteHive(deepRoot, kRoot);
    // The output may exceed the input by less than 100 bytes, so the long path cannot appear once
    // per level.
    EXPECT_LT(written.size(), deep.size() + 100);
    HiveKey again;
    ParseHive(written, kRoot, again);
    EXPECT_EQ(WriteHive(again, kRoot), written);
}

// Two bytes of a section line make a key; a file of deep, distinct keys is refused whole once
// its keys would outgrow its size, while an ordinary file of the same size is read.
TEST(HiveParse, AFileOfMoreKeysThanItsSizeCanHoldIsRefusedWhole) {
    const std::string head = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Real]\n\"A\"=\"1\"\n";
    std::string levels;
    // kMaxKeyDepth - 1 levels of "\a"; with the leading number, each hostile section is
    // kMaxKeyDepth levels deep at about two bytes a level.
    for (std::size_t k = 1; k < kMaxKeyDepth; ++k) {
        levels += "\\a";
    }
    std::string hostile = head;
    std::string ordinary = head;
    // The leading number differs from section to section, so each one adds a fresh chain of keys
    // until the text reaches 256 KiB, which is 262144 bytes.
    for (int i = 0; hostile.size() < (256u << 10); ++i) {
        hostile += "[HKEY_LOCAL_MACHINE\\" + std::to_string(i) + levels + "]\n";
    }
    // An ordinary file of at least the same size, with real values in every section.
    for (int i = 0; ordinary.size() < hostile.size(); ++i) {
        ordinary += "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Product " + std::to_string(i) +
                    "]\n\"InstallLocation\"=\"C:\\\\Program Files\\\\Product " + std::to_string(i) +
                    "\"\n";
    }

    HiveKey refused("HKEY_LOCAL_MACHINE");
    EXPECT_EQ(ParseHive(hostile, kRoot, refused), HiveFileKind::Refused);
    // The refusal is whole: not even Software\Real from the head is kept, and the root keeps its
    // name.
    EXPECT_TRUE(refused.Children().empty());
    EXPECT_EQ(refused.Name(), "HKEY_LOCAL_MACHINE");

    HiveKey read;
    EXPECT_EQ(ParseHive(ordinary, kRoot, read), HiveFileKind::Regedit);
    ASSERT_NE(read.Find({"Software", "Real"}), nullptr);
    ASSERT_NE(read.Find({"Software", "Vendor", "Product 0"}), nullptr);
    // More than a thousand products under one key are kept at this size.
    EXPECT_GT(read.Find({"Software", "Vendor"})->Children().size(), 1000u);
}
