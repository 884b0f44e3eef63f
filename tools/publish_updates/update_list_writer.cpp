/*
 * Turns a list of published products into the update list's bytes and turns version texts into
 * version numbers. BuildUpdateList checks each record just before writing it and returns an empty
 * string as soon as one does not fit the format, so a caller gets either a whole list or nothing.
 * Numbers are written little-endian through PutInt16 and PutInt32. ParseVersion accepts either
 * plain digits or the dotted form.
 */
#include "tools/publish_updates/update_list_writer.h"

#include <cctype>

namespace {

// Only the low 16 bits of the value are written, low byte first: 300 gives the bytes 0x2C, 0x01.
void PutInt16(std::string& out, std::int32_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void PutInt32(std::string& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((v >> shift) & 0xFF);
    }
}

// The largest count or text length that a signed 16-bit field can hold.
constexpr std::size_t kMaxCount = 32767;
constexpr std::int16_t kExtraLength = 4 + 32;  // size and digest

bool AllDigits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string BuildUpdateList(const std::vector<PublishedProduct>& products) {
    // The count is written in 16 bits, so a longer list cannot be told and nothing is written.
    if (products.size() > kMaxCount) {
        return {};
    }
    std::string out;
    PutInt16(out, static_cast<std::int32_t>(products.size()));
    for (const PublishedProduct& p : products) {
        // A bad record partway through throws away everything already written: the result is
        // empty, never partial.
        if (p.Digest.size() != 32 || p.Text1.size() > kMaxCount || p.Text2.size() > kMaxCount) {
            return {};
        }
        PutInt16(out, p.Product);
        PutInt32(out, p.Version);
        PutInt16(out, kExtraLength);
        PutInt32(out, p.Size);
        out += p.Digest;
        PutInt16(out, static_cast<std::int32_t>(p.Text1.size()));
        out += p.Text1;
        PutInt16(out, static_cast<std::int32_t>(p.Text2.size()));
        out += p.Text2;
        PutInt16(out, 0);  // block 3
        PutInt16(out, 0);  // block 4
    }
    return out;
}

std::int32_t ParseVersion(const std::string& text) {
    // Nine digits at most keeps stoi within int32. "10300" gives 10300. Longer digit strings fall
    // through to the dotted parse, which rejects them because they have no dot.
    if (AllDigits(text) && text.size() <= 9) {
        return std::stoi(text);
    }
    // "1.03.00": the major number, then two digits each for minor and revision.
    const std::size_t a = text.find('.');
    // With fewer than two dots, b stays npos and the text is rejected.
    const std::size_t b = a == std::string::npos ? a : text.find('.', a + 1);
    if (b == std::string::npos) {
        return -1;
    }
    const std::string major = text.substr(0, a);
    const std::string minor = text.substr(a + 1, b - a - 1);
    // The revision is everything after the second dot, so a third dot makes it non-digit and it is
    // rejected.
    const std::string revision = text.substr(b + 1);
    if (!AllDigits(major) || major.size() > 5 || !AllDigits(minor) || minor.size() != 2 ||
        !AllDigits(revision) || revision.size() != 2) {
        return -1;
    }
    // "1.03.00" gives 1 * 10000 + 3 * 100 + 0 = 10300. A major of up to five digits stays within
    // int32: 99999 * 10000 = 999990000.
    return std::stoi(major) * 10000 + std::stoi(minor) * 100 + std::stoi(revision);
}
