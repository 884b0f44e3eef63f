// The update list: counted data, the record layout, malformed lists, and the check against
// the maker's server.
#include <cstdint>
#include <string>

#include "internet/internet.h"
#include "internet/update_list.h"
#include "platform/file_io.h"
#include "tests/internet/internet_fixture.h"

namespace {

std::string I8(std::uint8_t v) {
    return std::string(1, static_cast<char>(v));
}
std::string I16(std::int32_t v) {
    // Casting to unsigned first writes negative values in two's complement, so I16(-2) is 0xFE
    // 0xFF; the tests use this to make negative counts and extra lengths.
    const auto u = static_cast<std::uint16_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}
std::string I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
}
// A counted text is a 2-byte little-endian length followed by the bytes.
std::string Counted(const std::string& s) {
    return I16(static_cast<std::int32_t>(s.size())) + s;
}

// The digest mixes cases on purpose, so that the tests show it is returned exactly as listed.
const std::string kDigest = "0123456789ABCDEF0123456789abcdef";

// This build's product number, and the other build's, whose records it must pass over.
const std::int16_t kOwn = ThisProductNumber();
const std::int16_t kOther =
    ThisProductNumber() == LinuxProductNumber ? WindowsProductNumber : LinuxProductNumber;

// A record with the given extra length and the bytes that follow it, then the two texts and
// two blocks.
std::string Record(std::int16_t product, std::int32_t version, std::int16_t extra,
                   const std::string& extraBytes, const std::string& tail = "") {
    // A record is 8 header bytes (product 2, version 4, extra length 2), then the extra bytes,
    // then either the given tail or two counted texts and two counted blocks.
    return I16(product) + I32(version) + I16(extra) + extraBytes +
           (tail.empty()
                ? Counted(" text one ") + Counted("text two") + Counted("blk") + Counted("")
                : tail);
}
std::string Full(std::int16_t product, std::int32_t version, std::int32_t size = 1234) {
    // An extra length of 36 holds a 4-byte size and the 32-character digest, which is the layout
    // the publishing tool writes.
    return Record(product, version, 36, I32(size) + kDigest);
}

// version, size and digest are checked only when newer is expected.
struct ListCase {
    const char* name;
    std::string bytes;
    bool ok;
    bool newer;
    std::int32_t version;
    std::int32_t size;
    std::string digest;
};

}  // namespace

TEST(UpdateList, RecordsAsLaidDown) {
    // Because a version of 10200 is not newer and 10201 is, this build's own version is 10200. The
    // last own record wins even when it is older, as in 10500 then 10300, which gives 10300. The
    // extra length decides what is read: 0 reads nothing, 20 reads the size and skips 16 bytes, 36
    // or 40 reads the size and the digest (40 also skips 4), 3 skips everything, and -1 skips a
    // block whose count comes from the list. A failure anywhere fails the whole read, even after a
    // match.
    const ListCase cases[] = {
        {"own version only", I16(1) + Full(kOwn, 10200), true, false, 0, 0, ""},
        {"one revision newer", I16(1) + Full(kOwn, 10201), true, true, 10201, 1234, kDigest},
        {"last match wins", I16(3) + Full(kOwn, 10500, 5) + Full(1, 20000) + Full(kOwn, 10300, 3),
         true, true, 10300, 3, kDigest},
        {"older after newer", I16(2) + Full(kOwn, 10500) + Full(kOwn, 10100), true, true, 10500,
         1234, kDigest},
        {"other products", I16(2) + Full(3, 99999) + Full(5, 99999), true, false, 0, 0, ""},
        {"the other build's newer record", I16(1) + Full(kOther, 10900), true, false, 0, 0, ""},
        {"own record among the other build's",
         I16(3) + Full(kOther, 10900, 1) + Full(kOwn, 10300, 2) + Full(kOther, 11000, 3), true,
         true, 10300, 2, kDigest},
        {"no records", I16(0), true, false, 0, 0, ""},
        {"negative count", I16(-3) + Full(kOwn, 10300), true, false, 0, 0, ""},
        {"extra 0", I16(1) + Record(kOwn, 10300, 0, ""), true, true, 10300, 0, ""},
        {"extra 40: size, digest, 4 skipped",
         I16(2) + Record(kOwn, 10300, 40, I32(77) + kDigest + "SKIP") + Full(1, 1), true, true,
         10300, 77, kDigest},
        {"extra 20: size, 16 skipped",
         I16(2) + Record(kOwn, 10300, 20, I32(88) + std::string(16, 'x')) + Full(1, 1), true, true,
         10300, 88, ""},
        {"extra 3: skipped", I16(2) + Record(kOwn, 10300, 3, "abc") + Full(1, 1), true, true, 10300,
         0, ""},
        {"extra -1: counted skip", I16(1) + Record(kOwn, 10300, -1, I16(5) + "12345"), true, true,
         10300, 0, ""},
        {"block moving back stays inside",
         I16(1) + Record(kOwn, 10300, 0, "", Counted("a") + Counted("b") + I16(-2)), true, true,
         10300, 0, ""},
        {"bytes after the last record", I16(1) + Full(kOwn, 10300) + "trailing junk", true, true,
         10300, 1234, kDigest},
        // Malformed lists.
        {"empty file", "", false, false, 0, 0, ""},
        {"half a count", "\x01", false, false, 0, 0, ""},
        {"count larger than records", I16(3) + Full(kOwn, 10300) + Full(kOwn, 10400), false, false,
         0, 0, ""},
        {"cut inside the digest", I16(1) + (Full(kOwn, 10300)).substr(0, 20), false, false, 0, 0,
         ""},
        {"cut inside text two", I16(1) + Full(kOwn, 10300).substr(0, 58), false, false, 0, 0, ""},
        {"negative text length",
         I16(1) + Record(kOwn, 10300, 0, "", I16(-5) + Counted("") + Counted("") + Counted("")),
         false, false, 0, 0, ""},
        {"skip before the start", I16(1) + Record(kOwn, 10300, -100, ""), false, false, 0, 0, ""},
        {"block longer than the list",
         I16(1) + Record(kOwn, 10300, 0, "", Counted("") + Counted("") + I16(1000) + "x"), false,
         false, 0, 0, ""},
        {"32-bit count past the end", I16(1) + Record(kOwn, 10300, -2, I32(0x7FFFFFFF)), false,
         false, 0, 0, ""},
        {"error page", "<html><body><h1>404 Not Found</h1></body></html>", false, false, 0, 0, ""},
        {"match then broken", I16(2) + Full(kOwn, 10300) + "\x01", false, false, 0, 0, ""},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateListReader list(c.bytes);
        UpdateRecord found;
        // newer starts out true so that the cases expecting false prove ReadUpdateList sets it,
        // rather than just leaving it unchanged.
        bool newer = true;
        EXPECT_EQ(ReadUpdateList(list, found, newer), c.ok);
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(newer, c.newer);
        if (c.newer) {
            EXPECT_EQ(found.Product, ThisProductNumber());
            EXPECT_EQ(found.Version, c.version);
            EXPECT_EQ(found.Size, c.size);
            EXPECT_EQ(found.Digest, c.digest);
        }
    }
}

TEST(UpdateList, EachBuildHasItsNumberAndItsSetup) {
    // The platform's word, checked against the compiler's own idea of the target.
#ifdef __linux__
    EXPECT_EQ(ThisProductNumber(), LinuxProductNumber);
#else
    EXPECT_EQ(ThisProductNumber(), WindowsProductNumber);
#endif
    // The two builds must not share a number, or each would take the other's records as its own.
    EXPECT_NE(LinuxProductNumber, WindowsProductNumber);
    const struct {
        std::int16_t product;
        const char* name;
    } cases[] = {
        {WindowsProductNumber, "VelorinMenu-1.03.00-setup.exe"},
        {LinuxProductNumber, "velorinmenu_1.03.00_amd64.deb"},
        {7, ""},
    };
    // A product other than the two builds, such as 7, has no setup name.
    for (const auto& c : cases) {
        EXPECT_EQ(SetupNameFor(c.product, "1.03.00"), c.name) << c.product;
    }
}

// The data is 13 bytes: a 16-bit count of 3, a 32-bit count of 2 and an 8-bit count of 1, each
// with its text. Code 0 reads nothing and leaves the position at 0. Codes -1, -2 and -3 read 16-,
// 32- and 8-bit counts, and after all three the position is 13.
TEST(UpdateList, CountedTextsAndBlocksByLengthCode) {
    const std::string data = I16(3) + "abc" + I32(2) + "de" + I8(1) + "f";
    UpdateListReader list(data);
    std::string text = "stale";
    EXPECT_TRUE(ReadCountedText(list, 0, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(list.Position(), 0u);
    EXPECT_TRUE(ReadCountedText(list, -1, text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(ReadCountedText(list, -2, text));
    EXPECT_EQ(text, "de");
    EXPECT_TRUE(ReadCountedText(list, -3, text));
    EXPECT_EQ(text, "f");
    EXPECT_EQ(list.Position(), data.size());
    EXPECT_FALSE(ReadCountedText(list, 1, text));  // at the end

    UpdateListReader again(data);
    // A positive code reads that many bytes as they are, here the two count bytes themselves.
    EXPECT_TRUE(ReadCountedText(again, 2, text));
    EXPECT_EQ(text, I16(3));
    EXPECT_FALSE(ReadCountedText(again, -4, text));  // not a code for a text

    UpdateListReader skip(data);
    // Code -1 reads the count of 3 and skips 3 bytes, reaching 5. Code -4 then moves back four
    // bytes to 1, and -2000 would land before the start, so it fails. From 1, skipping 12 bytes
    // reaches the end at 13, and one more fails.
    EXPECT_TRUE(SkipCountedBlock(skip, -1));
    EXPECT_EQ(skip.Position(), 5u);
    EXPECT_TRUE(SkipCountedBlock(skip, -4));  // back by four
    EXPECT_EQ(skip.Position(), 1u);
    EXPECT_FALSE(SkipCountedBlock(skip, -2000));  // before the start
    EXPECT_TRUE(SkipCountedBlock(skip, 0));
    EXPECT_EQ(skip.Position(), 1u);
    EXPECT_TRUE(SkipCountedBlock(skip, static_cast<std::int32_t>(data.size()) - 1));
    EXPECT_FALSE(SkipCountedBlock(skip, 1));  // past the end

    // A count read from the list: negative refuses a text and moves a skip back.
    const std::string back = I16(-2);
    UpdateListReader negative(back);
    EXPECT_FALSE(ReadCountedText(negative, -1, text));
    UpdateListReader negativeSkip(back);
    // The count of -2 is read, which moves the position to 2, and then it moves back 2 to 0.
    EXPECT_TRUE(SkipCountedBlock(negativeSkip, -1));
    EXPECT_EQ(negativeSkip.Position(), 0u);
    const std::string minimum = I32(INT32_MIN);
    UpdateListReader far(minimum);
    // Code -2 reads the 32-bit INT32_MIN, and moving back that far from position 4 lands before
    // the start.
    EXPECT_FALSE(SkipCountedBlock(far, -2));
}

using UpdateCheckTest = InternetTest;

TEST_F(UpdateCheckTest, NewerVersionOnTheServerFillsTheUpdateState) {
    // Only the middle record belongs to this build; the other build's newer 10500 must be passed
    // over.
    Server().Serve("/_updates.dat",
                   I16(3) + Full(1, 30000) + Full(kOwn, 10300, 4096) + Full(kOther, 10500, 8192));
    UpdateVersionText = "stale";
    EXPECT_TRUE(CheckForUpdate());
    // The check still names the maker's https address; the request reaches the test server only as
    // the proxy that the environment names.
    EXPECT_EQ(BaseUrl, std::string("https://") + MakerHost + "/");
    EXPECT_EQ(UpdateVersionText, "1.03.00");
    // The setup of this build: on Linux the Debian package the packaging makes.
    EXPECT_EQ(UpdateSetupName, ThisProductNumber() == LinuxProductNumber
                                   ? "velorinmenu_1.03.00_amd64.deb"
                                   : "VelorinMenu-1.03.00-setup.exe");
    EXPECT_EQ(UpdateSize, 4096);
    EXPECT_EQ(UpdateDigest, kDigest);  // as listed: case kept, not trimmed
    const auto requests = Server().Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().scheme, "https");
    EXPECT_EQ(requests.back().path, "/_updates.dat");
    EXPECT_TRUE(Exists("tmp/VelorinMenu/_updates.dat"));  // left in place
}

TEST_F(UpdateCheckTest, NoUpdateLeavesTheStateEmpty) {
    struct Case {
        const char* name;
        std::string list;  // served as is
        const char* behaviour;
    };
    const Case cases[] = {
        {"same version", I16(1) + Full(kOwn, 10200), ""},
        {"broken after a match", I16(3) + Full(kOwn, 10300) + Full(kOwn, 10400), ""},
        {"error page", I16(1) + Full(kOwn, 10300), "/_updates.dat error"},
        {"empty answer", I16(1) + Full(kOwn, 10300), "/_updates.dat empty"},
        {"no answer", I16(1) + Full(kOwn, 10300), "/_updates.dat refuse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server().Serve("/_updates.dat", c.list);
        Server().SetBehaviour(c.behaviour);
        UpdateSize = 99;
        UpdateDigest = "stale";
        UpdateSetupName = "stale";
        EXPECT_FALSE(CheckForUpdate());
        EXPECT_EQ(UpdateSetupName, "");
        EXPECT_EQ(UpdateDigest, "");
        EXPECT_EQ(UpdateSize, 0);
    }
}

TEST_F(UpdateCheckTest, ListIsReadFromTheFileWithTheSameRules) {
    // The file reader moves back and forth through its read buffer like the memory one.
    const std::string lists[] = {
        I16(1) + Record(kOwn, 10300, 0, "", Counted("a") + Counted("b") + I16(-2)),
        I16(2) + Record(kOwn, 10400, 40, I32(5) + kDigest + "SKIP") + Full(1, 1),
        I16(2) + Full(kOwn, 10400),
    };
    for (const std::string& bytes : lists) {
        WriteFile("list.dat", bytes);
        platform::InputFile file;
        ASSERT_TRUE(file.Open(Module("list.dat")));
        UpdateListReader fromFile(file);
        UpdateListReader fromMemory(bytes);
        UpdateRecord a;
        UpdateRecord b;
        bool newerA = false;
        bool newerB = false;
        EXPECT_EQ(ReadUpdateList(fromFile, a, newerA), ReadUpdateList(fromMemory, b, newerB));
        EXPECT_EQ(newerA, newerB);
        EXPECT_EQ(a.Version, b.Version);
        EXPECT_EQ(a.Size, b.Size);
        EXPECT_EQ(a.Digest, b.Digest);
        EXPECT_EQ(fromFile.Position(), fromMemory.Position());
    }
}
