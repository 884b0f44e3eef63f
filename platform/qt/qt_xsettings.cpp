/*
 * Reads the byte layout of an XSETTINGS property with a bounds-checked cursor, looking for the
 * Xft/DPI setting. The layout is a byte-order byte, three bytes of padding, a serial and a count
 * of settings. Each setting then has a header, a name padded to four bytes, a change serial and a
 * value whose size depends on its type. Any cut-short or unknown field ends the walk with 0.
 */
#include "platform/qt/qt_xsettings.h"

#include <string_view>

namespace platform::qt {
namespace {

// Reads the property in the byte order its first byte gives (0: least significant first).
class Reader {
  public:
    Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    // The check on at_ comes first so that size_ - at_ cannot wrap below zero when n is compared
    // with what is left.
    bool Fits(std::size_t n) const { return at_ <= size_ && n <= size_ - at_; }
    bool Skip(std::size_t n) {
        if (!Fits(n)) {
            return false;
        }
        at_ += n;
        return true;
    }
    bool Card(std::size_t width, std::uint32_t& value) {
        if (!Fits(width)) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // With msbFirst_ the bytes are taken in order, else last to first: the bytes 01 02
            // read as 0x0102 most significant first and as 0x0201 least significant first.
            const std::uint32_t b = bytes_[at_ + (msbFirst_ ? i : width - 1 - i)];
            value = (value << 8) | b;
        }
        at_ += width;
        return true;
    }
    // Nothing is checked here, so the caller must call Fits(n) first.
    std::string_view Text(std::size_t n) const {
        return {reinterpret_cast<const char*>(bytes_ + at_), n};
    }
    void SetOrder(bool msbFirst) { msbFirst_ = msbFirst; }

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool msbFirst_ = false;
};

// Rounds up to a multiple of four, so 7 becomes 8 and 8 stays 8.
std::size_t Padded(std::size_t n) {
    return (n + 3) / 4 * 4;
}

}  // namespace

int XSettingsDpi(const std::uint8_t* bytes, std::size_t size) {
    Reader r(bytes, size);
    std::uint32_t order = 0, serial = 0, count = 0;
    // Only 0 and 1 are byte orders, so any other first byte means the bytes are not XSETTINGS.
    if (!r.Card(1, order) || order > 1) {
        return 0;
    }
    r.SetOrder(order == 1);
    if (!r.Skip(3) || !r.Card(4, serial) || !r.Card(4, count)) {
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0, nameLength = 0, changed = 0;
        if (!r.Card(1, type) || !r.Skip(1) || !r.Card(2, nameLength) ||
            !r.Fits(Padded(nameLength))) {
            return 0;
        }
        // The name is compared before the cursor skips past it and its padding.
        const bool isDpi = r.Text(nameLength) == "Xft/DPI";
        if (!r.Skip(Padded(nameLength)) || !r.Card(4, changed)) {
            return 0;
        }
        std::uint32_t value = 0;
        switch (type) {
            case 0:  // an integer
                if (!r.Card(4, value)) {
                    return 0;
                }
                if (isDpi) {
                    const auto dpi = static_cast<std::int32_t>(value);
                    // The value is in 1024ths, so adding 512 rounds to the nearest whole number:
                    // 98816 gives (98816 + 512) / 1024 = 97. The upper bound keeps dpi + 512
                    // inside an int.
                    return dpi > 0 && dpi < 10000 * 1024 ? (dpi + 512) / 1024 : 0;
                }
                break;
            case 1:  // a string
                if (!r.Card(4, value) || !r.Skip(Padded(value))) {
                    return 0;
                }
                break;
            case 2:  // a colour: four 16-bit values
                if (!r.Skip(8)) {
                    return 0;
                }
                break;
            default:
                return 0;
        }
    }
    // Every setting was read and none of them was Xft/DPI.
    return 0;
}

}  // namespace platform::qt
