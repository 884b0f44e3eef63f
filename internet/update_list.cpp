/*
 * Reads the binary update list: a count of records, then for each a product, a version, an
 * optional block that may hold the setup's size and digest, two counted texts and two skipped
 * blocks. UpdateListReader reads little-endian integers and texts from an open file or from bytes
 * in memory, keeps its own position, and refuses any read or move past the end. CheckForUpdate
 * downloads the list and reads it with ReadUpdateList. It fills the update state (version text,
 * setup name, size and digest) only when a record for this product is newer than the running
 * program.
 */
#include "internet/update_list.h"

#include <cstring>

#include "app/program_values.h"
#include "app/settings.h"
#include "internet/internet.h"
#include "misc/text_utils.h"
#include "platform/build_facts.h"
#include "platform/file_io.h"

// Emptied at the start of each CheckForUpdate, so a check that fails leaves both empty.
std::string UpdateSetupName;
std::string UpdateDigest;

namespace {

constexpr std::size_t kDigestLength = 32;

}  // namespace

std::int16_t ThisProductNumber() {
    return platform::ThisBuild() == platform::Build::Linux ? LinuxProductNumber
                                                           : WindowsProductNumber;
}

// For example, product WindowsProductNumber with "1.2.3" gives "VelorinMenu-1.2.3-setup.exe"; any
// other product number gives the empty text.
std::string SetupNameFor(std::int16_t product, const std::string& versionText) {
    switch (product) {
        case WindowsProductNumber:
            return "VelorinMenu-" + versionText + "-setup.exe";
        case LinuxProductNumber:
            return "velorinmenu_" + versionText + "_amd64.deb";
        default:
            return {};
    }
}

// The size is taken once, here; every later bound check is against it.
UpdateListReader::UpdateListReader(platform::InputFile& file) : file_(&file), size_(file.Size()) {}

bool UpdateListReader::ReadRaw(void* out, std::size_t count) {
    // pos_ never passes size_, so this subtraction cannot wrap, where pos_ + count could overflow.
    if (count > size_ - pos_) {
        return false;
    }
    if (file_ != nullptr) {
        // Seeking drops the file's read buffer: only a move needs it.
        if ((file_->Position() != pos_ && !file_->Seek(pos_)) || file_->Read(out, count) != count) {
            return false;
        }
    } else if (count > 0) {
        // With count 0 nothing is copied, so an empty byte buffer is never touched.
        std::memcpy(out, bytes_.data() + pos_, count);
    }
    pos_ += count;
    return true;
}

bool UpdateListReader::ReadByte(std::uint8_t& value) {
    return ReadRaw(&value, 1);
}

bool UpdateListReader::ReadInt16(std::int16_t& value) {
    std::uint8_t b[2];
    if (!ReadRaw(b, 2)) {
        return false;
    }
    // Little-endian: the bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF gives -1.
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
    return true;
}

bool UpdateListReader::ReadInt32(std::int32_t& value) {
    std::uint8_t b[4];
    if (!ReadRaw(b, 4)) {
        return false;
    }
    value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    return true;
}

bool UpdateListReader::ReadText(std::uint64_t count, std::string& text) {
    // The length is checked before anything is allocated for it.
    if (count > size_ - pos_) {
        return false;
    }
    text.assign(static_cast<std::size_t>(count), '\0');
    return ReadRaw(text.data(), text.size());
}

bool UpdateListReader::Move(std::int64_t delta) {
    // A negative delta is checked against the bytes already read, a positive one against those
    // left: at position 10 of 12, a delta of 3 is refused and the position stays.
    if (delta < 0 ? static_cast<std::uint64_t>(-delta) > pos_
                  : static_cast<std::uint64_t>(delta) > size_ - pos_) {
        return false;
    }
    pos_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(pos_) + delta);
    return true;
}

namespace {

// The count a length code stands for: the code itself, or the count read from the list.
bool ResolveCount(UpdateListReader& list, std::int32_t lengthCode, std::int64_t& count) {
    // Codes -1, -2 and -3 read the count as an int16, an int32 or a byte. Any other code, negative
    // ones included, is the count itself.
    switch (lengthCode) {
        case -1: {
            std::int16_t n = 0;
            if (!list.ReadInt16(n)) {
                return false;
            }
            count = n;
            return true;
        }
        case -2: {
            std::int32_t n = 0;
            if (!list.ReadInt32(n)) {
                return false;
            }
            count = n;
            return true;
        }
        case -3: {
            std::uint8_t n = 0;
            if (!list.ReadByte(n)) {
                return false;
            }
            count = n;
            return true;
        }
        default:
            count = lengthCode;
            return true;
    }
}

}  // namespace

bool ReadCountedText(UpdateListReader& list, std::int32_t lengthCode, std::string& text) {
    text.clear();
    std::int64_t count = 0;
    // Negative counts are refused for texts; a count of 0 gives the empty text without reading.
    if (!ResolveCount(list, lengthCode, count) || count < 0) {
        return false;
    }
    return count == 0 || list.ReadText(static_cast<std::uint64_t>(count), text);
}

bool SkipCountedBlock(UpdateListReader& list, std::int32_t lengthCode) {
    std::int64_t count = 0;
    if (!ResolveCount(list, lengthCode, count)) {
        return false;
    }
    // A negative count moves back by its size.
    return count == 0 || list.Move(count);
}

bool ReadUpdateList(UpdateListReader& list, UpdateRecord& found, bool& newer) {
    newer = false;
    found = UpdateRecord{};
    std::int16_t count = 0;
    if (!list.ReadInt16(count)) {
        return false;
    }
    // A count of zero or below means no records, and the list still reads as valid.
    for (std::int32_t i = 1; i <= count; ++i) {
        UpdateRecord record;
        std::int16_t extra = 0;
        if (!list.ReadInt16(record.Product) || !list.ReadInt32(record.Version) ||
            !list.ReadInt16(extra)) {
            return false;
        }
        // extra is the length of an optional block: its first 4 bytes are the size, the next 32
        // the digest, and the rest is skipped. Traced: with extra 36 both are read and rest is 0;
        // with extra 5 the size is read and 1 byte is skipped; with extra 2 the Size stays at its
        // default and 2 bytes are skipped.
        if (extra != 0) {
            std::int32_t rest = extra;
            if (rest >= 4) {
                if (!list.ReadInt32(record.Size)) {
                    return false;
                }
                rest -= 4;
            }
            if (rest >= static_cast<std::int32_t>(kDigestLength)) {
                if (!list.ReadText(kDigestLength, record.Digest)) {
                    return false;
                }
                rest -= static_cast<std::int32_t>(kDigestLength);
            }
            if (!SkipCountedBlock(list, rest)) {
                return false;
            }
        }
        std::string text1;
        std::string text2;
        // Each text and each skipped block takes its length from an int16 before it.
        if (!ReadCountedText(list, -1, text1) || !ReadCountedText(list, -1, text2) ||
            !SkipCountedBlock(list, -1) || !SkipCountedBlock(list, -1)) {
            return false;
        }
        // The two texts carry nothing this program uses; they are read only to pass them.
        if (record.Product == ThisProductNumber() && record.Version > ProgramVersion) {
            found = record;  // the last matching record wins, highest or not
            newer = true;
        }
    }
    return true;
}

bool CheckForUpdate() {
    UpdateSetupName.clear();
    UpdateDigest.clear();
    UpdateSize = 0;
    SetBaseUrl();
    // The list is written to the temporary folder and read back from there.
    const std::string localList = TempFilePath("_updates.dat");
    if (!DownloadFile(BaseUrl + "_updates.dat", localList, UpdateListLimits)) {
        return false;
    }
    platform::InputFile file;
    if (!file.Open(localList)) {
        return false;
    }
    UpdateListReader list(file);
    UpdateRecord found;
    bool newer = false;
    // A malformed list leaves the update state empty rather than half filled.
    if (!ReadUpdateList(list, found, newer) || !newer) {
        return false;
    }
    // These are set only after the whole list has been read and a newer record was found.
    UpdateVersionText = FormatVersion(found.Version);
    UpdateSetupName = SetupNameFor(ThisProductNumber(), UpdateVersionText);
    UpdateSize = found.Size;
    UpdateDigest = found.Digest;
    return !UpdateSetupName.empty();
}
