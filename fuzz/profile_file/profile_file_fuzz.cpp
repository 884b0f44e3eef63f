// An INI file of arbitrary bytes: parsing must neither fail nor hang, an untouched file must be
// written back byte for byte, and an edit must read back as made. The input is the file, then
// optionally a NUL and a section, entry and value separated by character 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/common/profile_parse.h"

using namespace platform::common;

namespace {

// Names and values that a line of the file can hold as they are (enclosing quotes of either
// kind are taken off when a value is read).
bool Plain(std::string_view s) {
    if (s.empty() || s.front() == ' ' || s.back() == ' ' || s.front() == '"' || s.front() == '\'' ||
        s.front() == ';') {
        return false;
    }
    for (const char c : s) {
        if (c < ' ' || c > '~' || c == '=' || c == '[' || c == ']') {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view file = input.substr(0, nul);

    ProfileDocument doc = ParseProfile(file);
    if (!doc.utf16 && WriteProfile(doc) != file) {
        __builtin_trap();
    }
    ProfileSectionNames(doc);
    if (nul == std::string_view::npos) {
        return 0;
    }

    std::string_view rest = input.substr(nul + 1);
    std::string parts[3];
    for (int n = 0; n < 3 && !rest.empty(); ++n) {
        const std::size_t cut = rest.find('\1');
        parts[n] = std::string(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    const std::string& section = parts[0];
    const std::string& entry = parts[1];
    const std::string& value = parts[2];
    if (!Plain(section) || !Plain(entry) || !Plain(value)) {
        return 0;
    }
    SetProfileValue(doc, section, entry, value);
    ProfileDocument back = ParseProfile(WriteProfile(doc));
    if (ProfileValue(back, section, entry) != value) {
        __builtin_trap();
    }
    ProfileEntryNames(back, section);
    RemoveProfileEntry(back, section, entry);
    WriteProfile(back);
    RemoveProfileSection(back, section);
    return 0;
}
