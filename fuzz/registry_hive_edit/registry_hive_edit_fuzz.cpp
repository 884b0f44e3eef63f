// A hive file of arbitrary bytes, changed in its own text: the edited file must read as the
// hive that the same change makes of the parsed tree, and the edits must neither fail nor
// hang on anything the parser accepts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/hive/hive_edit.h"
#include "platform/linux/hive/hive_parse.h"

using namespace platform::linux_detail;

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// Every key and value of a hive, one sorted line each: the order of values and keys in a
// file carries no meaning, and an edit may move a value to its key's end.
void Dump(const HiveKey& key, const std::string& path, std::vector<std::string>& out) {
    out.push_back(path);
    for (const HiveValue& v : key.Values()) {
        out.push_back(path + "|" + v.name + "|" + std::to_string(v.type) + "|" + v.data);
    }
    for (const auto& child : key.Children()) {
        Dump(*child, path + "\\" + child->Name(), out);
    }
}

std::vector<std::string> Contents(const HiveKey& root) {
    std::vector<std::string> out;
    Dump(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> ContentsOf(std::string_view bytes) {
    HiveKey root;
    ParseHive(bytes, kRoot, root);
    return Contents(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HiveKey root;
    if (ParseHive(bytes, kRoot, root) != HiveFileKind::Regedit) {
        return 0;
    }
    const std::vector<std::string> path = {"Software", "K"};
    const HiveValue value{"v", 4, std::string("\x07\0\0\0", 4)};

    std::string removed = bytes;
    if (RemoveValueInText(removed, kRoot, path, "V")) {
        HiveKey expected;
        ParseHive(bytes, kRoot, expected);
        if (HiveKey* key = expected.Find(path)) {
            key->RemoveValue("V");
        }
        if (ContentsOf(removed) != Contents(expected)) {
            __builtin_trap();
        }
    }

    HiveKey expected;
    ParseHive(bytes, kRoot, expected);
    HiveKey* key = &expected;
    for (const std::string& level : path) {
        key = &key->GetOrAddChild(level);
    }
    key->SetValue(value);
    // The store writes the value under the spelling the key keeps.
    std::string set = bytes;
    if (SetValueInText(set, kRoot, path, *key->FindValue(value.name)) &&
        ContentsOf(set) != Contents(expected)) {
        __builtin_trap();
    }
    return 0;
}
