#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"

namespace {
// Sets or clears one environment variable for the scope, then puts it back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};
}  // namespace

TEST(Paths, ModuleAndHostForms) {
    ScopedEnv noWine("WINEPREFIX", nullptr);
    const std::pair<std::string, std::string> cases[] = {
        {"\\home\\user\\.config\\VelorinMenu", "/home/user/.config/VelorinMenu"},
        {"Languages\\English.lng", "Languages/English.lng"},
        {"\\", "/"},
        {"", ""},
        {"C:\\Program Files\\Stitch", ""},    // no Windows prefix: drive letters name nothing
        {"\\\\server\\share\\file", ""},      // network shares have no meaning here
        {std::string("\\tmp\\a\0b", 8), ""},  // a NUL would cut the path short
    };
    for (const auto& [module, native] : cases) {
        EXPECT_EQ(platform::ToNativePath(module), native) << module;
    }
    EXPECT_EQ(platform::ToModulePath("/home/user/a b/c.txt"), "\\home\\user\\a b\\c.txt");
    EXPECT_EQ(platform::ToModulePath(""), "");
    EXPECT_TRUE(platform::PathsAreCaseSensitive());
}

TEST(Paths, DriveLettersThroughAWindowsPrefix) {
    ScopedEnv wine("WINEPREFIX", "/srv/wine");
    EXPECT_EQ(platform::ToNativePath("C:\\Program Files\\Stitch\\s.exe"),
              "/srv/wine/dosdevices/c:/Program Files/Stitch/s.exe");
    EXPECT_EQ(platform::ToNativePath("D:"), "/srv/wine/dosdevices/d:/");
    EXPECT_EQ(platform::ToNativePath("F:\\"), "/srv/wine/dosdevices/f:/");
    ScopedEnv emptyWine("WINEPREFIX", "");
    EXPECT_EQ(platform::ToNativePath("C:\\x"), "");
}

TEST(Text, Utf8Validity) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"Fran\xC3\xA7"
         "ais \xE2\x82\xAC \xF0\x9F\x98\x80",
         true},
        {"Fran\xE7"
         "ais",
         false},                      // Windows-1252
        {"\xC3", false},              // cut short
        {"\xC0\x80", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\x80", false},              // lone continuation byte
        {"\xFF", false},
    };
    for (const auto& [bytes, valid] : cases) {
        EXPECT_EQ(platform::IsValidUtf8(bytes), valid) << bytes;
    }
}

TEST(Text, LineThatIsNotUtf8IsReadAsWindows1252) {
    const std::pair<std::string, std::string> cases[] = {
        {"D\xC3\xA9j\xC3\xA0", "D\xC3\xA9j\xC3\xA0"},  // valid UTF-8 stays as it is
        {"D\xE9j\xE0", "D\xC3\xA9j\xC3\xA0"},
        {"\x80\x85\x99\x9F", "\xE2\x82\xAC\xE2\x80\xA6\xE2\x84\xA2\xC5\xB8"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // unassigned
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        // One bad byte makes the whole line Windows-1252, its UTF-8-looking pairs too.
        {"\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(platform::DecodeTextLine(bytes), text) << bytes;
    }
}
