// The update list reader over arbitrary bytes: whatever the server sends, the reader must
// neither read outside the bytes nor hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internet/update_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UpdateListReader list(std::string_view(reinterpret_cast<const char*>(data), size));
    UpdateRecord found;
    bool newer = false;
    if (ReadUpdateList(list, found, newer) && newer) {
        // A found record is for this program and newer than it.
        if (found.Product != ThisProductNumber() || found.Digest.size() % 32 != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
