// The maker's publishing tool, round-tripped through the program's own update check.
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "digest/file_digest.h"
#include "internet/internet.h"
#include "internet/update_list.h"
#include "tests/internet/internet_fixture.h"
#include "tools/publish_updates/update_list_writer.h"

namespace {

// Byte i is (i * 31 + seed) >> 2 cut to a char, so each seed gives its own content and digest; for
// example, i = 1 with seed 3 gives (31 + 3) >> 2 = 8.
std::string Bytes(std::size_t size, int seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) >> 2);
    }
    return s;
}

// Runs a command; its exit status, and what it wrote to stdout and stderr.
int RunCommand(const std::string& command, std::string* output = nullptr) {
    std::string text;
    // Appending 2>&1 sends stderr down the same pipe, so the text the caller checks for messages
    // holds both streams in the order they were written.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
        text += buf;
    }
    // pclose gives a wait status rather than an exit code, so a child that did not exit normally,
    // like a failed popen, is reported as -1.
    const int status = pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep a path with spaces, such as "sub dir/other setup.exe", as one shell word.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// The command line is the publishing tool, then the product list to read, then the list file to
// write.
std::string Publish(const std::string& products, const std::string& output) {
    return Quoted(VM_PUBLISH_UPDATES) + " " + Quoted(products) + " " + Quoted(output);
}

}  // namespace

using PublishTest = InternetTest;

TEST_F(PublishTest, ProgramReadsBackAndVerifiesWhatTheToolPublished) {
    // Both builds' setups and another product's.
    const std::string windowsName = SetupNameFor(WindowsProductNumber, "1.03.00");
    const std::string linuxName = SetupNameFor(LinuxProductNumber, "1.03.00");
    const std::string own = ThisProductNumber() == LinuxProductNumber ? linuxName : windowsName;
    WriteFile("maker/" + windowsName, Bytes(70001, 1));
    WriteFile("maker/" + linuxName, Bytes(50003, 3));
    WriteFile("maker/sub dir/other setup.exe", Bytes(5, 2));
    // The list mixes a comment line, a CR LF ending, an empty line, a dotted and a plain version,
    // runs of spaces and a path with a space; all three records must still come out, in this
    // order.
    WriteFile("maker/products.txt",
              "# number version setup\n"
              "4 1.03.00 " +
                  windowsName +
                  "\r\n"
                  "\n" +
                  std::to_string(LinuxProductNumber) + "  10300  " + linuxName +
                  "\n"
                  "7   20105   sub dir/other setup.exe\n");
    std::string out;
    ASSERT_EQ(RunCommand(Publish(Native("maker/products.txt"), Native("maker/_updates.dat")), &out),
              0)
        << out;
    // Both setup names are the ones SetupNameFor makes from the version, so the tool has nothing
    // to warn about; the misnamed cases below show when it does warn.
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    const std::string list = ReadFile("maker/_updates.dat");

    // The digests the tool listed are the setups' MD5, in the capitals the program computes.
    auto md5 = [this](const std::string& name) {
        // md5sum prints 32 lowercase hex digits and then the file name, so the first 32
        // characters, raised to capitals, are the digest.
        std::string sum;
        EXPECT_EQ(RunCommand("md5sum " + Quoted(Native("maker/" + name)), &sum), 0);
        std::string digest = sum.substr(0, 32);
        for (char& c : digest) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return digest;
    };

    // This build finds its own record among the others, downloads and verifies its setup.
    Server().Serve("/_updates.dat", list);
    Server().Serve("/" + own, ReadFile("maker/" + own));
    ASSERT_TRUE(CheckForUpdate());
    EXPECT_EQ(UpdateSetupName, own);
    EXPECT_EQ(UpdateSize, own == linuxName ? 50003 : 70001);
    EXPECT_EQ(UpdateDigest, md5(own));
    ASSERT_TRUE(DownloadFile(BaseUrl + UpdateSetupName, TempFile(UpdateSetupName)));
    EXPECT_EQ(FileDigest(TempFile(UpdateSetupName)), UpdateDigest);

    // Every record, byte for byte: product, version, extra length 36, size, digest, then the
    // version text and the setup's name as the two texts, two empty blocks.
    struct Expected {
        std::int16_t product;
        std::int32_t version;
        std::int32_t size;
        std::string digest;
        std::string name;
    };
    // The third record lists only the file part of its path, without "sub dir/".
    const Expected records[] = {
        {WindowsProductNumber, 10300, 70001, md5(windowsName), windowsName},
        {LinuxProductNumber, 10300, 50003, md5(linuxName), linuxName},
        {7, 20105, 5, md5("sub dir/other setup.exe"), "other setup.exe"},
    };
    // Reading starts after the 2-byte little-endian record count, which must be 3.
    std::size_t at = 2;
    EXPECT_EQ(list.substr(0, 2), std::string("\x03\x00", 2));
    for (const Expected& r : records) {
        SCOPED_TRACE(r.name);
        const std::string version = r.version == 10300 ? "1.03.00" : "2.01.05";
        // The 12 bytes are product (int16), version (int32), extra length 36 (int16) and size
        // (int32), all little-endian; 10300 is 0x283C, giving 0x3C 0x28 0 0, and 70001 is
        // 0x011171, giving 0x71 0x11 0x01 0. The top bytes of the version and size are written as
        // zero because these values fit below them.
        const std::string head = {static_cast<char>(r.product & 0xFF),
                                  static_cast<char>(r.product >> 8),
                                  static_cast<char>(r.version & 0xFF),
                                  static_cast<char>((r.version >> 8) & 0xFF),
                                  0,
                                  0,
                                  36,
                                  0,
                                  static_cast<char>(r.size & 0xFF),
                                  static_cast<char>((r.size >> 8) & 0xFF),
                                  static_cast<char>(r.size >> 16),
                                  0};
        // The bounds are checked before the substr calls, so a list that is too short stops this
        // record instead of comparing against a cut string. The 44 bytes are the 12-byte head and
        // the 32-character digest, which together with the size make up the extra length of 36.
        ASSERT_LE(at + 44, list.size());
        EXPECT_EQ(list.substr(at, 12), head);
        EXPECT_EQ(list.substr(at + 12, 32), r.digest);
        at += 44;
        // The version text is counted: a 2-byte length of 7, then the seven characters, 9 bytes in
        // all.
        EXPECT_EQ(list.substr(at, 9), std::string("\x07\x00", 2) + version);
        at += 9;
        // The name's count is written as its low byte and a zero byte, which holds because every
        // name here is shorter than 256.
        EXPECT_EQ(list.substr(at, 2 + r.name.size()),
                  std::string(1, static_cast<char>(r.name.size())) + '\0' + r.name);
        at += 2 + r.name.size();
        // Each of the two empty blocks is just a zero 16-bit count.
        EXPECT_EQ(list.substr(at, 4), std::string(4, '\0'));
        at += 4;
    }
    // Nothing may follow the last record.
    EXPECT_EQ(at, list.size());
}

// Each bad list must make the tool exit with 1, print the matching message, and leave no output
// file at all, not even a partial one.
TEST_F(PublishTest, BadProductListsWriteNothing) {
    WriteFile("maker/a.exe", "setup");
    const std::pair<const char*, const char*> cases[] = {
        {"4 1.03.00 missing.exe\n", "cannot be read"},
        {"4 1.3.0 a.exe\n", "version"},
        {"4 10300\n", "no setup file"},
        {"40000 10300 a.exe\n", "product number"},
        {"four 10300 a.exe\n", "product number"},
    };
    for (const auto& [products, message] : cases) {
        SCOPED_TRACE(products);
        WriteFile("maker/products.txt", products);
        std::string out;
        EXPECT_EQ(
            RunCommand(Publish(Native("maker/products.txt"), Native("maker/_updates.dat")), &out),
            1);
        EXPECT_NE(out.find(message), std::string::npos) << out;
        EXPECT_FALSE(Exists("maker/_updates.dat"));
    }
    // A setup of either build under another name is listed, with a warning: the program
    // will ask for the name made from the version.
    const std::pair<std::string, const char*> misnamed[] = {
        {"4 10300 a.exe\n", "VelorinMenu-1.03.00-setup.exe"},
        {std::to_string(LinuxProductNumber) + " 1.03.01 a.exe\n", "velorinmenu_1.03.01_amd64.deb"},
    };
    for (const auto& [products, expected] : misnamed) {
        SCOPED_TRACE(products);
        WriteFile("maker/products.txt", products);
        std::string out;
        EXPECT_EQ(
            RunCommand(Publish(Native("maker/products.txt"), Native("maker/_updates.dat")), &out),
            0);
        EXPECT_NE(out.find("warning: the menu will download \"" + std::string(expected) + "\""),
                  std::string::npos)
            << out;
    }
    // With no arguments the tool exits with status 2.
    EXPECT_EQ(RunCommand(Quoted(VM_PUBLISH_UPDATES)), 2);
}

// A version is either a plain number or three dot-separated two-digit parts, so "12.34.56" reads
// as 123456; any other form gives -1.
TEST(UpdateListWriter, VersionsAndLimits) {
    const std::pair<const char*, std::int32_t> versions[] = {
        {"10300", 10300}, {"1.03.00", 10300}, {"12.34.56", 123456}, {"0.00.01", 1}, {"1.3.0", -1},
        {"1.03", -1},     {"", -1},           {"1.03.00x", -1},     {"-5", -1},
    };
    for (const auto& [text, version] : versions) {
        EXPECT_EQ(ParseVersion(text), version) << text;
    }
    PublishedProduct p;
    // A digest that is not 32 characters long makes BuildUpdateList return an empty string.
    p.Digest = std::string(31, 'A');
    EXPECT_EQ(BuildUpdateList({p}), "");
    p.Digest = std::string(32, 'A');
    // A text of 40000 characters cannot be given a 16-bit count, which tops out at 32767, so
    // nothing is built.
    p.Text1 = std::string(40000, 'x');
    EXPECT_EQ(BuildUpdateList({p}), "");
    // An empty product list still yields its 2-byte zero record count.
    EXPECT_EQ(BuildUpdateList({}), std::string(2, '\0'));
}
