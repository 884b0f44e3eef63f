// CreateNewFile on the real file system of the test prefix: the name must be new, and nothing
// that holds it already (a file, a folder, a link someone planted) is opened or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell.h"
#include "platform/win32/wide_text.h"
#include "tests/platform/win32/own_folder.h"

namespace fs = std::filesystem;
using platform::win32::Narrow;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class NewFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = FreshFolder("new-file") / L"f\u00f6lder \u65e5\u672c";
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_.parent_path(), ec);
    }
    fs::path folder_;
};

}  // namespace

TEST_F(NewFile, ANewNameGetsTheContentExactly) {
    const std::string content = "<HTML> <\\HTML>\r\n\xc3\xa9\0x";
    EXPECT_TRUE(platform::CreateNewFile(Narrow((folder_ / L"p\u00e4ge.html").wstring()), content));
    EXPECT_EQ(ReadAll(folder_ / L"p\u00e4ge.html"), content);
    EXPECT_TRUE(platform::CreateNewFile(Narrow((folder_ / L"empty").wstring()), ""));
    EXPECT_EQ(fs::file_size(folder_ / L"empty"), 0u);
}

TEST_F(NewFile, ANameThatIsTakenOrUnreachableIsLeftAlone) {
    std::ofstream(folder_ / L"taken.html") << "someone's";
    fs::create_directory(folder_ / L"a folder");
    EXPECT_FALSE(platform::CreateNewFile(Narrow((folder_ / L"taken.html").wstring()), "mine"));
    EXPECT_EQ(ReadAll(folder_ / L"taken.html"), "someone's");
    EXPECT_FALSE(platform::CreateNewFile(Narrow((folder_ / L"a folder").wstring()), "mine"));
    EXPECT_FALSE(platform::CreateNewFile(Narrow((folder_ / L"none" / L"x.html").wstring()), "x"));
    EXPECT_FALSE(platform::CreateNewFile("", "x"));
}

// A link planted under the name, to where the file would do harm: not followed.
TEST_F(NewFile, ALinkPlantedUnderTheNameIsNotFollowed) {
    if (!MakeFileLink(folder_ / L"planted.html", folder_ / L"target.txt")) {
        GTEST_SKIP() << "no symbolic link can be made here";
    }
    EXPECT_FALSE(platform::CreateNewFile(Narrow((folder_ / L"planted.html").wstring()), "x"));
    EXPECT_FALSE(fs::exists(folder_ / L"target.txt"));
}
