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
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
        text += buf;
    }
    const int status = pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string Publish(const std::string& products, const std::string& output) {
    return Quoted(VM_PUBLISH_UPDATES) + " " + Quoted(products) + " " + Quoted(output);
}

}  // namespace

using PublishTest = InternetTest;

TEST_F(PublishTest, ProgramReadsBackAndVerifiesWhatTheToolPublished) {
    const std::string setup = Bytes(70001, 1);
    WriteFile("maker/VelorinMenu-1.03.00-setup.exe", setup);
    WriteFile("maker/sub dir/other setup.exe", Bytes(5, 2));
    WriteFile("maker/products.txt",
              "# number version setup\n"
              "4 1.03.00 VelorinMenu-1.03.00-setup.exe\r\n"
              "\n"
              "7   20105   sub dir/other setup.exe\n");
    std::string out;
    ASSERT_EQ(RunCommand(Publish(Native("maker/products.txt"), Native("maker/_updates.dat")), &out),
              0)
        << out;
    const std::string list = ReadFile("maker/_updates.dat");

    // The digest the tool listed is the setup's MD5, in the capitals the program computes.
    std::string md5;
    ASSERT_EQ(RunCommand("md5sum " + Quoted(Native("maker/VelorinMenu-1.03.00-setup.exe")), &md5),
              0);
    std::string expected = md5.substr(0, 32);
    for (char& c : expected) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }

    Server().Serve("/_updates.dat", list);
    Server().Serve("/VelorinMenu-1.03.00-setup.exe", setup);
    ASSERT_TRUE(CheckForUpdate());
    EXPECT_EQ(UpdateSetupName, "VelorinMenu-1.03.00-setup.exe");
    EXPECT_EQ(UpdateSize, 70001);
    EXPECT_EQ(UpdateDigest, expected);
    // What the update install does with it: download and compare the digests.
    ASSERT_TRUE(DownloadFile(BaseUrl + UpdateSetupName, TempFile(UpdateSetupName)));
    EXPECT_EQ(FileDigest(TempFile(UpdateSetupName)), UpdateDigest);

    // The second record, byte for byte: product 7, version 20105, extra length 36, size 5,
    // digest, then the version text and the setup's name as the two texts, two empty blocks.
    const std::size_t second = 2 + (2 + 4 + 2 + 36) + (2 + 7) + (2 + 29) + 2 + 2;
    ASSERT_EQ(list.size(), second + (2 + 4 + 2 + 36) + (2 + 7) + (2 + 15) + 2 + 2);
    EXPECT_EQ(list.substr(0, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(list.substr(second, 12),
              std::string("\x07\x00\x89\x4e\x00\x00\x24\x00\x05\x00\x00\x00", 12));
    EXPECT_EQ(list.substr(second + 44, 9), std::string("\x07\x00", 2) + "2.01.05");
    EXPECT_EQ(list.substr(second + 53, 17), std::string("\x0f\x00", 2) + "other setup.exe");
    EXPECT_EQ(list.substr(second + 70), std::string(4, '\0'));
}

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
    // A setup for this program under another name is listed, with a warning: the program
    // will ask for the name made from the version.
    WriteFile("maker/products.txt", "4 10300 a.exe\n");
    std::string out;
    EXPECT_EQ(RunCommand(Publish(Native("maker/products.txt"), Native("maker/_updates.dat")), &out),
              0);
    EXPECT_NE(out.find("warning: the menu will download \"VelorinMenu-1.03.00-setup.exe\""),
              std::string::npos)
        << out;
    EXPECT_EQ(RunCommand(Quoted(VM_PUBLISH_UPDATES)), 2);
}

TEST(UpdateListWriter, VersionsAndLimits) {
    const std::pair<const char*, std::int32_t> versions[] = {
        {"10300", 10300}, {"1.03.00", 10300}, {"12.34.56", 123456}, {"0.00.01", 1}, {"1.3.0", -1},
        {"1.03", -1},     {"", -1},           {"1.03.00x", -1},     {"-5", -1},
    };
    for (const auto& [text, version] : versions) {
        EXPECT_EQ(ParseVersion(text), version) << text;
    }
    PublishedProduct p;
    p.Digest = std::string(31, 'A');
    EXPECT_EQ(BuildUpdateList({p}), "");
    p.Digest = std::string(32, 'A');
    p.Text1 = std::string(40000, 'x');
    EXPECT_EQ(BuildUpdateList({p}), "");
    EXPECT_EQ(BuildUpdateList({}), std::string(2, '\0'));
}
