/*
 * Tells a hive file's line form from its leading bytes and where its text begins.
 */
#include "platform/linux/hive/hive_bytes.h"

namespace platform::linux_detail {

HiveLineForm HiveFormOf(std::string_view bytes, std::size_t& start) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        start = 2;
        return HiveLineForm::Utf16;
    }
    // Otherwise the lines are Decoded, after a UTF-8 mark when present; AsIs is never chosen here.
    start = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    return HiveLineForm::Decoded;
}

}  // namespace platform::linux_detail
