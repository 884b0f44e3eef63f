// Where each key of one of Wine's registry files is, without its values, and the links among
// them: detection asks a few values of a file of megabytes, and reading only the sections of
// the keys it names costs a fraction of building the whole tree. Internal to the Linux layer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/linux/hive/hive_bytes.h"
#include "platform/linux/hive/hive_index.h"

namespace platform::linux_detail {

enum class WineArch { Unknown, Win32, Win64 };

// How many links a look-up follows before it gives up: a file may make them loop.
inline constexpr int kMaxWineLinkHops = 8;
// Keys (with the keys above them) an index holds at most, 12 bytes each: one for every 32
// bytes of the file and 4096 more, and never more than this. A file with more is indexed
// only that far.
inline constexpr std::size_t kMaxWineIndexEntries = std::size_t{1} << 20;
// Key lines longer than this are passed over, as are value lines unless their value is asked
// for.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;
// Link keys an index follows at most; further ones read as plain keys.
inline constexpr std::size_t kMaxWineLinks = 4096;

class WineRegistryIndex {
  public:
    // Indexes a whole file of `size` bytes (less than 4 GiB), read a part at a time. False
    // when its first line is not Wine's header (it then holds nothing) or a read failed.
    bool Build(const HiveReadAt& read, std::uint64_t size);
    // The same for a file's bytes in memory.
    bool Build(std::string_view bytes);

    bool IsWine() const { return wine_; }
    // Whether the last Build failed on a read (the file then counts as unreadable).
    bool ReadFailed() const { return failed_; }
    WineArch Arch() const { return arch_; }
    // Whether the file holds HKLM (its keys are relative to \Machine).
    bool Machine() const;
    std::size_t Footprint() const;

    // The key at `path` (levels below the file's root, links followed), and its value named
    // `valueName` when that is not null, reading the key's sections through `read`, which
    // must give the bytes the index was built from.
    HiveLookup LookUp(const HiveReadAt& read, const std::vector<std::string>& path,
                      const std::string* valueName) const;

  private:
    struct Link {
        std::vector<std::string> key;
        bool resolves = false;  // false: a target outside this file, or none
        std::vector<std::string> target;
    };
    // 12 bytes: a hostile file can make a million.
    struct Entry {
        std::uint32_t hashHigh;
        std::uint32_t hashLow;
        std::uint32_t place;  // where the key's line starts, or kAbove
        std::uint64_t Hash() const { return (std::uint64_t{hashHigh} << 32) | hashLow; }
    };
    // A key that only keys below it name.
    static constexpr std::uint32_t kAbove = 0xFFFFFFFFu;

    void Add(std::uint64_t hash, std::uint32_t place);
    void ReadLink(const HiveReadAt& read, std::vector<std::string> key, std::uint32_t place);
    // The path with every link on its way replaced by its target; false when a link leads
    // nowhere or they loop.
    bool Resolve(const std::vector<std::string>& path, std::vector<std::string>& out) const;

    bool wine_ = false;
    bool failed_ = false;
    WineArch arch_ = WineArch::Unknown;
    std::vector<std::string> root_;  // e.g. Registry, Machine
    std::vector<Entry> entries_;     // ordered by hash, then place
    std::unordered_map<std::uint64_t, Link> links_;
};

// Reads the section of the key whose line starts at `place`, when that line names `path`:
// sets found.keyFound, and the value named `valueName` (when not null) if the section has it.
void ReadWineSection(const HiveReadAt& read, std::uint64_t place,
                     const std::vector<std::string>& path, const std::string* valueName,
                     HiveLookup& found);

}  // namespace platform::linux_detail
