// A hive file of arbitrary bytes: parsing must neither fail nor hang, and what the writer
// makes of the result must read back to the same hive (written again, the same bytes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/registry_hive_parse.h"

using platform::linux_detail::HiveFileKind;
using platform::linux_detail::HiveKey;
using platform::linux_detail::ParseHive;
using platform::linux_detail::WriteHive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HiveKey root("HKEY_CURRENT_USER");
    ParseHive(bytes, "HKEY_CURRENT_USER", root);
    const std::string written = WriteHive(root, "HKEY_CURRENT_USER");

    HiveKey again("HKEY_CURRENT_USER");
    if (ParseHive(written, "HKEY_CURRENT_USER", again) == HiveFileKind::Foreign) {
        __builtin_trap();
    }
    if (WriteHive(again, "HKEY_CURRENT_USER") != written) {
        __builtin_trap();
    }
    return 0;
}
