// A hive file of arbitrary bytes, read through the index of its keys: every key of the
// parsed tree, each of its values, a value it lacks and a key below it must be answered
// exactly as the tree answers them, the index never seen stale over its own file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/hive/hive_index.h"
#include "platform/linux/hive/hive_parse.h"

using namespace platform::linux_detail;

namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER";

bool Same(const HiveLookup& a, const HiveLookup& b) {
    return a.keyFound == b.keyFound && a.valueFound == b.valueFound &&
           (!a.valueFound || (a.value.type == b.value.type && a.value.data == b.value.data));
}

void Check(const HiveKey& tree, const HiveIndex& index, const HiveReadAt& read,
           std::vector<std::string> path, const std::string* name) {
    HiveLookup got;
    if (LookUpInHive(index, read, kRoot, path, name, got) != LookUpStatus::Done ||
        !Same(LookUpInTree(tree, path, name), got)) {
        __builtin_trap();
    }
}

void Walk(const HiveKey& tree, const HiveKey& key, const HiveIndex& index, const HiveReadAt& read,
          std::vector<std::string>& path, int& budget) {
    if (--budget < 0) {
        return;
    }
    const std::string missing = "\x01missing";
    Check(tree, index, read, path, nullptr);
    Check(tree, index, read, path, &missing);
    for (const HiveValue& v : key.Values()) {
        Check(tree, index, read, path, &v.name);
    }
    path.push_back(missing);
    Check(tree, index, read, path, nullptr);
    path.pop_back();
    for (const auto& child : key.Children()) {
        path.push_back(child->Name());
        Walk(tree, *child, index, read, path, budget);
        path.pop_back();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HiveKey tree(kRoot);
    const HiveFileKind kind = ParseHive(bytes, kRoot, tree);
    HiveIndex index;
    if (index.Build(bytes, kRoot) != kind) {
        __builtin_trap();
    }
    const HiveReadAt read = [&bytes](std::uint64_t offset, std::size_t length, std::string& out) {
        out = offset < bytes.size() ? bytes.substr(offset, length) : std::string();
        return true;
    };
    std::vector<std::string> path;
    int budget = 200;
    Walk(tree, tree, index, read, path, budget);
    return 0;
}
