// The private-profile calls on real files: Win32 lookup rules, the buffer contract, integer
// reading, and writes that leave every other line of the file as it was.
#include <gtest/gtest.h>

#include "platform/common/utf16.h"
#include "platform/profile.h"
#include "tests/support/temp_tree.h"

using namespace platform;

namespace {

// Each test works on the one profile file cfg/app.ini in the private tree: File gives its full
// path through Module, and Get and Put wrap the ANSI profile calls on that path.
class Profile : public TempTreeTest {
  protected:
    std::string File() { return Module("cfg/app.ini"); }
    // Reads one string into a buffer of the given size, 255 by default, and returns the first n
    // bytes, where n is what the call reports; count receives that n when the caller asks for it.
    std::string Get(const char* section, const char* entry, const char* def = "def",
                    DWORD size = 255, DWORD* count = nullptr) {
        // Filling the buffer with 0x7f instead of zeros means a terminator the call failed to
        // write shows up in the check below rather than being hidden by a zero already there.
        std::string buffer(size, '\x7f');
        const DWORD n =
            GetPrivateProfileStringA(section, entry, def, buffer.data(), size, File().c_str());
        if (count != nullptr) {
            *count = n;
        }
        // Every read must leave a NUL right after the reported count, even when the text was cut
        // to fit, as with 254 of 300 bytes in a 255-byte buffer.
        EXPECT_EQ(buffer[n], '\0');
        return buffer.substr(0, n);
    }
    BOOL Put(const char* section, const char* entry, const char* text) {
        return WritePrivateProfileStringA(section, entry, text, File().c_str());
    }
};

}  // namespace

TEST_F(Profile, LookupFollowsTheWin32Rules) {
    WriteFile("cfg/app.ini",
              "top=before any section\r\n"
              "[Main]\r\n"
              "  Name = spaced value  \r\n"
              "Quoted=\"  in quotes  \"\r\n"
              "Single='x'\r\n"
              "Half=\"open\r\n"
              "Empty=\r\n"
              ";Comment=no\r\n"
              "NoEquals\r\n"
              "Name=second wins never\r\n"
              "[ main ]\r\n"
              "Other=from the second section\r\n"
              "[Last]\n"
              "k=no line end");
    // Section and entry names match in any case, and the blanks around both the name and the value
    // are dropped.
    EXPECT_EQ(Get("main", "NAME"), "spaced value");
    // One pair of double quotes, or of single quotes as on the next line, is removed and the
    // blanks inside are kept; an opening quote with no closing one stays part of the value.
    EXPECT_EQ(Get("Main", "Quoted"), "  in quotes  ");
    EXPECT_EQ(Get("Main", "Single"), "x");
    EXPECT_EQ(Get("Main", "Half"), "\"open");
    EXPECT_EQ(Get("Main", "Empty"), "");
    // A line that starts with a semicolon is a comment, and a line with no equals sign is no
    // entry, so both give the default; the line above the first section belongs to no section
    // either.
    EXPECT_EQ(Get("Main", ";Comment"), "def");
    EXPECT_EQ(Get("Main", "NoEquals"), "def");
    EXPECT_EQ(Get("Main", "Other"), "def");  // only the first section of a name is searched
    EXPECT_EQ(Get("Main", "top"), "def");
    // The last line counts even with no line end, and a header that ends in a bare LF is read like
    // one that ends in CRLF.
    EXPECT_EQ(Get("Last", "k"), "no line end");
    EXPECT_EQ(Get("Nope", "k", "default   "), "default");  // trailing blanks cut
    EXPECT_EQ(Get("Nope", "k", nullptr), "");
}

TEST_F(Profile, TheBufferLimitsWhatIsCopiedAndTheCountSaysHowMuch) {
    WriteFile("cfg/app.ini", "[S]\r\nlong=" + std::string(300, 'a') + "\r\nu=\xc3\xa9\xc3\xa9\r\n");
    DWORD n = 0;
    // A 300-byte value in a 255-byte buffer: 254 bytes plus the NUL are copied and the count is
    // 254.
    EXPECT_EQ(Get("S", "long", "", 255, &n), std::string(254, 'a'));
    EXPECT_EQ(n, 254u);
    // The value is two two-byte UTF-8 sequences, and a size of 4 leaves room for 3 bytes plus the
    // NUL; the third byte would begin the second sequence, so only 2 bytes are copied.
    EXPECT_EQ(Get("S", "u", "", 4, &n), "\xc3\xa9");  // never half a character
    EXPECT_EQ(n, 2u);

    WriteFile("cfg/app.ini", "[One]\r\na=1\r\nb=2\r\n[Two]\r\n");
    // A null section lists every section name and a null entry lists every entry of the section,
    // each name ending in NUL with one more NUL after the list; Get keeps the counted part, and
    // its check reads that final NUL.
    EXPECT_EQ(Get(nullptr, nullptr, "", 255, &n), std::string("One\0Two\0", 8));
    EXPECT_EQ(Get("one", nullptr, "", 255, &n), std::string("a\0b\0", 4));
    // With size 5 the list "One", "Two" does not fit, so it stops after "One": the count is 5 - 2
    // = 3 and the NUL at index 3 still ends the cut list.
    EXPECT_EQ(Get(nullptr, nullptr, "", 5, &n), std::string("One", 3));
    EXPECT_EQ(n, 3u);  // cut lists report size - 2
}

TEST_F(Profile, IntegersAreReadAsWin32ReadsThem) {
    WriteFile("cfg/app.ini",
              "[N]\r\ndec=42\r\nneg=-7\r\nhex=0x1F\r\ntail=12abc\r\nblank=\r\nword=abc\r\n"
              "big=4294967297\r\nquoted=\"9\"\r\nspaced=  +5\r\n");
    // The default of 5 is what blank and missing entries give, but an entry with no digits, such
    // as abc, gives 0; 4294967297 is 2^32 + 1 and wraps to 1 in 32 bits, 12abc stops at the first
    // letter, and 0x1F is 31.
    const struct {
        const char* entry;
        UINT expected;
    } cases[] = {
        {"dec", 42},   {"neg", static_cast<UINT>(-7)},
        {"hex", 31},   {"tail", 12},
        {"blank", 5},  {"word", 0},
        {"big", 1},    {"quoted", 9},
        {"spaced", 5}, {"missing", 5},
    };
    for (const auto& c : cases) {
        // The section is asked for as "n" although the file says [N]: the section lookup ignores
        // case here too.
        EXPECT_EQ(GetPrivateProfileIntA("n", c.entry, 5, File().c_str()), c.expected) << c.entry;
    }
}

TEST_F(Profile, WritingChangesOnlyTheEntryItTouches) {
    const std::string before =
        "; kept comment\n"
        "[Main]\n"
        "  key = old  \n"
        "other=1\n"
        "\n"
        "[Next]\r\n"
        "x=y";
    WriteFile("cfg/app.ini", before);
    // Names match in any case, and the replaced line is written as key=new with CRLF while the
    // untouched lines keep their LF; a new entry follows the section's last entry, ahead of the
    // blank line.
    EXPECT_TRUE(Put("MAIN", "KEY", "new"));
    EXPECT_TRUE(Put("Main", "added", "2"));
    // The last line x=y had no line end, so it gains CRLF before z=3 is added; an unknown section
    // is appended at the end of the file.
    EXPECT_TRUE(Put("Next", "z", "3"));
    EXPECT_TRUE(Put("Fresh", "a", "b"));
    EXPECT_EQ(ReadFile("cfg/app.ini"),
              "; kept comment\n"
              "[Main]\n"
              "key=new\r\n"
              "other=1\n"
              "added=2\r\n"
              "\n"
              "[Next]\r\n"
              "x=y\r\n"
              "z=3\r\n"
              "[Fresh]\r\n"
              "a=b\r\n");
    // A null text removes the entry's line, and a null entry with null text removes the whole
    // section with all its lines, while the blank line before that section stays.
    EXPECT_TRUE(Put("main", "other", nullptr));
    EXPECT_TRUE(Put("next", nullptr, nullptr));
    EXPECT_EQ(ReadFile("cfg/app.ini"),
              "; kept comment\n"
              "[Main]\n"
              "key=new\r\n"
              "added=2\r\n"
              "\n"
              "[Fresh]\r\n"
              "a=b\r\n");
    EXPECT_TRUE(Put("Gone", "x", nullptr));  // nothing to remove: no error
}

TEST_F(Profile, WritingCreatesTheFileButNotItsFolder) {
    EXPECT_FALSE(Put("S", "k", "v"));  // the folder does not exist
    EXPECT_FALSE(Exists("cfg/app.ini"));
    // Once the folder exists, the file is created and holds just the section and the entry, each
    // ending in CRLF.
    MakeDirs("cfg");
    EXPECT_TRUE(Put("S", "k", "v"));
    EXPECT_EQ(ReadFile("cfg/app.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(Profile, UnicodeFilesStayUnicode) {
    const std::string text = "[S]\r\nname=caf\xc3\xa9\r\n";
    // The bytes FF FE mark the file as UTF-16LE; reads hand back UTF-8, and a write appends its
    // entry in UTF-16 after the existing text.
    WriteFile("cfg/app.ini", "\xFF\xFE" + common::Utf8ToUtf16Le(text));
    EXPECT_EQ(Get("s", "name"), "caf\xc3\xa9");
    EXPECT_TRUE(Put("S", "more", "\xc3\xa9"));
    EXPECT_EQ(ReadFile("cfg/app.ini"),
              "\xFF\xFE" + common::Utf8ToUtf16Le(text + "more=\xc3\xa9\r\n"));
}

// Found by fuzzing: a UTF-16 file that ends in half a character lost every entry written
// after it, although the write reported success.
TEST_F(Profile, AUnicodeFileCutMidCharacterKeepsWhatIsWrittenAfterIt) {
    const std::string text = "[S]\r\nname=x";
    // One extra byte after the UTF-16 text leaves half a code unit at the end of the file.
    WriteFile("cfg/app.ini", "\xFF\xFE" + common::Utf8ToUtf16Le(text) + "\xff");
    // The stray 0xff is kept and completed with a zero byte, so the little-endian unit 0x00FF
    // reads back as the UTF-8 bytes C3 BF after x, and the entries written after it must still be
    // found.
    EXPECT_TRUE(Put("New", "k", "13"));
    EXPECT_EQ(Get("New", "k"), "13");
    EXPECT_TRUE(Put("S", "more", "2"));
    EXPECT_EQ(Get("S", "more"), "2");
    // The half character is completed with a zero byte, not dropped.
    EXPECT_EQ(Get("S", "name"), "x\xC3\xBF");
}

TEST_F(Profile, OrdinaryFilesOnly) {
    WriteFile("cfg/app.ini", "");
    WriteFile("cfg/.hidden.ini", "");
    MakeDirs("cfg/folder.ini");
    // Only an existing regular file whose name does not start with a dot passes; a dot name, a
    // folder, a missing path and the empty path are all refused.
    EXPECT_TRUE(IsOrdinaryFile(Module("cfg/app.ini")));
    EXPECT_FALSE(IsOrdinaryFile(Module("cfg/.hidden.ini")));
    EXPECT_FALSE(IsOrdinaryFile(Module("cfg/folder.ini")));
    EXPECT_FALSE(IsOrdinaryFile(Module("cfg/missing.ini")));
    EXPECT_FALSE(IsOrdinaryFile(""));
}
