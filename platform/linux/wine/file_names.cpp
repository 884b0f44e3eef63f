#include "platform/linux/wine/file_names.h"

#include <cstddef>
#include <string>

#include "platform/common/names_without_case.h"
#include "platform/common/utf16.h"

namespace platform::linux_detail {

using common::AsciiLower;
using common::NamesEqual;
using common::Utf8ToUtf16Le;

namespace {

bool IsAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The simple lower-case form of one UTF-16 unit, for the scripts people name files in.
char16_t FoldUnit(char16_t u) {
    if (u < 0x80) {
        return static_cast<char16_t>(AsciiLower(static_cast<char>(u)));
    }
    if ((u >= 0xC0 && u <= 0xDE && u != 0xD7) || (u >= 0x391 && u <= 0x3AB && u != 0x3A2) ||
        (u >= 0x410 && u <= 0x42F)) {
        return static_cast<char16_t>(u + 0x20);
    }
    if (u >= 0x400 && u <= 0x40F) {
        return static_cast<char16_t>(u + 0x50);
    }
    if (u == 0x178) {
        return 0xFF;
    }
    // Latin Extended-A pairs its capitals with the next unit: on even units, except for
    // the dotted and dotless i and the runs around the kra, where they sit on odd ones.
    if (u >= 0x100 && u <= 0x17E && u != 0x130 && u != 0x131 && u != 0x138 && u != 0x149) {
        const bool oddCapitals = (u >= 0x139 && u <= 0x148) || u >= 0x179;
        if ((u % 2 == 1) == oddCapitals) {
            return static_cast<char16_t>(u + 1);
        }
        return u;
    }
    if ((u >= 0x460 && u <= 0x481) || (u >= 0x48A && u <= 0x4BF)) {
        return u % 2 == 0 ? static_cast<char16_t>(u + 1) : u;
    }
    return u;
}

char16_t UnitAt(const std::string& utf16le, std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(utf16le[2 * i]) |
                                 (static_cast<unsigned char>(utf16le[2 * i + 1]) << 8));
}

}  // namespace

bool FileNamesEqualWithoutCase(std::string_view a, std::string_view b) {
    if (NamesEqual(a, b)) {
        return true;
    }
    if (IsAscii(a) && IsAscii(b)) {
        return false;
    }
    const std::string ua = Utf8ToUtf16Le(a);
    const std::string ub = Utf8ToUtf16Le(b);
    if (ua.size() != ub.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ua.size() / 2; ++i) {
        if (FoldUnit(UnitAt(ua, i)) != FoldUnit(UnitAt(ub, i))) {
            return false;
        }
    }
    return true;
}

}  // namespace platform::linux_detail
