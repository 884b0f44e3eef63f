// One of Wine's registry files of arbitrary bytes, indexed and asked for each key its key
// lines name, each value those keys' sections name, a key below and a value they lack: no
// crash, no hang (links loop at most kMaxWineLinkHops times), and in a file without links
// every key a key line names is found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/hive/hive_text.h"
#include "platform/linux/wine/registry_index.h"
#include "platform/linux/wine/registry_text.h"

using namespace platform::linux_detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WineRegistryIndex index;
    if (!index.Build(bytes)) {
        return 0;
    }
    const HiveReadAt read = [&bytes](std::uint64_t offset, std::size_t length, std::string& out) {
        out = offset < bytes.size() ? bytes.substr(offset, length) : std::string();
        return true;
    };
    const bool links = bytes.find("#link") != std::string::npos;
    const bool missingNamed = bytes.find("missing") != std::string::npos;
    const std::string missing = "\x01missing";
    std::vector<std::string> path;
    std::vector<std::string> names;
    std::string name;
    int budget = 200;
    std::size_t start = 0;
    while (start < bytes.size() && budget > 0) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view line =
            hive_text::TrimLeft(std::string_view(bytes).substr(start, end - start));
        start = end + 1;
        std::size_t dataStart = 0;
        if (!line.empty() && line.front() == '[') {
            if (!ReadWineKeyLine(line, path)) {
                continue;
            }
            --budget;
            if (!index.LookUp(read, path, nullptr).keyFound && !links) {
                __builtin_trap();
            }
            index.LookUp(read, path, &missing);
            path.push_back(missing);
            if (index.LookUp(read, path, nullptr).keyFound && !links && !missingNamed) {
                __builtin_trap();
            }
            path.pop_back();
        } else if (!path.empty() && ReadWineValueName(line, name, dataStart)) {
            --budget;
            index.LookUp(read, path, &name);
        }
    }
    return 0;
}
