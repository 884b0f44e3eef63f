// A hive file of arbitrary bytes: parsing must neither fail nor hang, and what the writer
// makes of the result must read back to the same hive (written again, the same bytes). The
// written hive takes no more memory than the one read, so it is refused only when it is
// the shorter file (the budget follows the size).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/hive/hive_parse.h"
#include "platform/linux/hive/hive_write.h"

using platform::linux_detail::HiveFileKind;
using platform::linux_detail::HiveKey;
using platform::linux_detail::ParseHive;
using platform::linux_detail::WriteHive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HiveKey root("HKEY_CURRENT_USER");
    if (ParseHive(bytes, "HKEY_CURRENT_USER", root) == HiveFileKind::Refused &&
        (!root.Children().empty() || !root.Values().empty())) {
        __builtin_trap();
    }
    const std::string written = WriteHive(root, "HKEY_CURRENT_USER");

    HiveKey again("HKEY_CURRENT_USER");
    const HiveFileKind kind = ParseHive(written, "HKEY_CURRENT_USER", again);
    if (kind == HiveFileKind::Foreign) {
        __builtin_trap();
    }
    if (kind == HiveFileKind::Refused) {
        if (written.size() >= bytes.size()) {
            __builtin_trap();
        }
        return 0;
    }
    if (WriteHive(again, "HKEY_CURRENT_USER") != written) {
        __builtin_trap();
    }
    return 0;
}
