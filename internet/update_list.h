// The update list "_updates.dat" of the maker's server and the update check.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class InputFile;
}

// The numbers under which the update list knows the program's two builds. The Windows build's
// setup is an installer program; the Linux build's is its Debian package, which the desktop's
// package installer installs. A record for the one is never offered to the other.
inline constexpr std::int16_t WindowsProductNumber = 4;
inline constexpr std::int16_t LinuxProductNumber = 104;
// The number of this build, as the platform says which build it is.
std::int16_t ThisProductNumber();

// The file name under which a product's setup of the given version text ("1.03.00") is
// asked for: "VelorinMenu-1.03.00-setup.exe" for the Windows build,
// "velorinmenu_1.03.00_amd64.deb" (the name the packaging gives it) for the Linux build.
// Empty for any other product.
std::string SetupNameFor(std::int16_t product, const std::string& versionText);

// Filled by CheckForUpdate when a newer version is listed: the setup's file name (as
// SetupNameFor gives it for this build) and its MD5 digest as listed (may be empty). The
// version text and the size are UpdateVersionText and UpdateSize of internet.h.
extern std::string UpdateSetupName;
extern std::string UpdateDigest;

// A read position over the bytes of a list, in a file or in memory. Every read and every
// move is checked against both ends: reading past the end or moving before the start is an
// error, never an out-of-bounds access.
class UpdateListReader {
  public:
    explicit UpdateListReader(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}
    // The file must stay open while the reader is used.
    explicit UpdateListReader(platform::InputFile& file);

    bool ReadByte(std::uint8_t& value);
    bool ReadInt16(std::int16_t& value);
    bool ReadInt32(std::int32_t& value);
    // The next count bytes as a text.
    bool ReadText(std::uint64_t count, std::string& text);
    // Moves the position by delta bytes, forward or back, staying within the list.
    bool Move(std::int64_t delta);
    std::uint64_t Position() const { return pos_; }

  private:
    bool ReadRaw(void* out, std::size_t count);

    std::string_view bytes_;
    platform::InputFile* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
};

// Counted data by length code: 0 nothing; n > 0 that many bytes; -1, -2, -3 a count of 16
// bits, 32 bits or 8 bits unsigned comes first. False on an error: any other negative code
// or count for a text, or data missing at the end.
bool ReadCountedText(UpdateListReader& list, std::int32_t lengthCode, std::string& text);
// As ReadCountedText, but skips; another negative code or count moves back by its size.
// False when that would go before the start, or past the end.
bool SkipCountedBlock(UpdateListReader& list, std::int32_t lengthCode);

// One record of the list as the program reads it.
struct UpdateRecord {
    std::int16_t Product = 0;
    std::int32_t Version = 0;
    std::int32_t Size = 0;  // 0 when the record gives none
    std::string Digest;     // empty when the record gives none
};

// Reads a whole list. False when it is malformed. Otherwise newer tells whether a record
// for this program lists a version above its own, and found holds the last such record.
bool ReadUpdateList(UpdateListReader& list, UpdateRecord& found, bool& newer);

// Fetches the list from the maker's server into TempFolder and looks for a newer version of
// this program; true when one is listed (the update state is then filled in).
bool CheckForUpdate();
