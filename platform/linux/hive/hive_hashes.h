// Hashes of keys' paths, and the compact sets of them that the passes over a hive file keep
// to count its keys and values without building them. Internal to the Linux layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::linux_detail {

// The hash of the key named `name` below the key whose hash is `parent` (0 for the root),
// without regard to ASCII case; never 0.
std::uint64_t FoldedPathHash(std::uint64_t parent, std::string_view name);

// A set of hashes that are never 0: 8 to 16 bytes an entry.
class HashSet64 {
  public:
    // False when the hash is there already.
    bool Insert(std::uint64_t hash);
    // Room for `count` hashes without growing on the way.
    void Reserve(std::size_t count);

  private:
    void Grow(std::size_t size);
    std::vector<std::uint64_t> slots_;  // 0: free
    std::size_t count_ = 0;
};

// A set of 64-bit hashes, each with a number, that can also be taken out: 16 to 32 bytes an
// entry.
class HashTable64 {
  public:
    // Null when the key is not there.
    std::uint32_t* Find(std::uint64_t key);
    // False, changing nothing, when the key is there already.
    bool Insert(std::uint64_t key, std::uint32_t value);
    void Erase(std::uint64_t key);

  private:
    static constexpr std::uint8_t kFree = 0, kUsed = 1, kGone = 2;
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = 0;
        std::uint8_t state = kFree;
    };
    Slot* Locate(std::uint64_t key);
    void Grow();
    std::vector<Slot> slots_;
    std::size_t taken_ = 0;  // used and gone slots
};

}  // namespace platform::linux_detail
