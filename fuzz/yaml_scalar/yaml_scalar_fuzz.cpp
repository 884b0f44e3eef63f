// A prefix manager's record (bottle.yml, a game file) of arbitrary bytes: the values read from
// it must neither read outside the bytes nor hang, and each is one line's part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/wine/yaml_scalar.h"

using platform::linux_detail::YamlScalar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view asked[][2] = {{"", "Runner"}, {"game", "prefix"}, {"wine", "version"}};
    for (const auto& [section, key] : asked) {
        const std::string value = YamlScalar(text, section, key);
        if (value.size() > size || value.find('\n') != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
