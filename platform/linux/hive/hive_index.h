// Where each key of a hive file is, without its values: start-up looks up a few values in a
// hive of megabytes, and reading only the sections of the keys it asks for costs a fraction
// of building the whole tree, and keeps nothing near the file's size. Every answer is the
// one the tree of ParseHive gives. Internal to the Linux layer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/hive/hive_parse.h"

namespace platform::linux_detail {

class HiveIndex {
  public:
    // Indexes a whole file (of less than 2 GiB) of `size` bytes, read a part at a time: the
    // kind ParseHive gives it, and for any kind but a regedit file, no key. `failed`: a read
    // failed on the way (no key either).
    HiveFileKind Build(const HiveReadAt& read, std::uint64_t size, std::string_view rootName,
                       bool& failed);
    // The same for a file's bytes in memory.
    HiveFileKind Build(std::string_view bytes, std::string_view rootName);

    HiveFileKind Kind() const { return kind_; }
    HiveLineForm Form() const { return form_; }
    bool Unicode() const { return unicode_; }
    // What the index takes in memory.
    std::size_t Footprint() const { return entries_.capacity() * sizeof(Entry); }

    struct Place {
        std::uint64_t offset;  // where a section line starts
        bool below;  // the first section of a key below this one, which the key has only by it
    };
    // Where the key may be, in the file's order: its own sections, and the first section
    // below it when it has none before that. Keys of the same hash come along; a reader tells
    // them apart.
    std::vector<Place> Places(const std::vector<std::string>& path) const;

  private:
    class Builder;
    // 12 bytes: a hostile file can make millions.
    struct Entry {
        std::uint32_t hashHigh;
        std::uint32_t hashLow;
        std::uint32_t place;  // the offset (below 2 GiB), with kBelow for a key below
        std::uint64_t Hash() const { return (std::uint64_t{hashHigh} << 32) | hashLow; }
    };
    static constexpr std::uint32_t kBelow = std::uint32_t{1} << 31;

    HiveFileKind kind_ = HiveFileKind::Empty;
    HiveLineForm form_ = HiveLineForm::Decoded;
    bool unicode_ = true;
    std::vector<Entry> entries_;  // ordered by hash, then offset
};

// What a look-up found.
struct HiveLookup {
    bool keyFound = false;
    bool valueFound = false;
    HiveValue value;
};

enum class LookUpStatus {
    Done,
    Stale,      // the file is not what the index says, or keys share a hash: parse it whole
    ReadError,  // the file could not be read: it counts as empty
};

// Looks the key up, and its value named `valueName` when that is not null, reading only the
// key's sections of the file the index was built from.
LookUpStatus LookUpInHive(const HiveIndex& index, const HiveReadAt& read, std::string_view rootName,
                          const std::vector<std::string>& path, const std::string* valueName,
                          HiveLookup& found);

// The same in a parsed tree.
HiveLookup LookUpInTree(const HiveKey& root, const std::vector<std::string>& path,
                        const std::string* valueName);

}  // namespace platform::linux_detail
