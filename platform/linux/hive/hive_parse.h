// A registry hive in the regedit export text format: the parser and the writer, working on
// bytes only so that they can be fed anything (the fuzz targets call them directly).
// Internal to the Linux layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win_types.h"

namespace platform::linux_detail {

// Deeper keys are left out: the registry itself allows no more levels.
inline constexpr std::size_t kMaxKeyDepth = 512;

// A file whose keys and values would take more memory than this many times its size, plus
// the slack, is refused whole: two bytes of a section line make a key of a hundred bytes and
// more, so a few megabytes of deep, distinct keys would otherwise take gigabytes.
inline constexpr std::size_t kHiveMemoryFactor = 6;
inline constexpr std::size_t kHiveMemorySlack = 1u << 20;

struct HiveValue {
    std::string name;  // UTF-8; empty for the key's default value
    DWORD type = 0;
    // The bytes as the registry keeps them: texts of the string types in UTF-16LE.
    std::string data;
};

class HiveKey {
  public:
    explicit HiveKey(std::string name = {}) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    // Sub-keys and values are found by name without regard to ASCII case.
    HiveKey* FindChild(std::string_view name) const;
    // `added`, when given, tells whether the sub-key is new.
    HiveKey& GetOrAddChild(std::string_view name, bool* added = nullptr);
    const std::vector<std::unique_ptr<HiveKey>>& Children() const { return children_; }

    const HiveValue* FindValue(std::string_view name) const;
    // Replaces the value of that name, or adds it at the end.
    void SetValue(HiveValue value);
    bool RemoveValue(std::string_view name);
    const std::list<HiveValue>& Values() const { return values_; }

    // The key at the end of the path below this one; null when a level is missing.
    HiveKey* Find(const std::vector<std::string>& path);

    // Roughly what a key or a value takes in memory beyond its texts, for the parser's
    // budget.
    static constexpr std::size_t kKeyFootprint = 160;
    static constexpr std::size_t kValueFootprint = 128;

  private:
    using ValueIt = std::list<HiveValue>::iterator;
    std::list<HiveValue>::const_iterator FindValueIt(std::string_view name) const;

    std::string name_;
    // A list, so that a value is removed in constant time whatever a file holds.
    std::list<HiveValue> values_;
    std::vector<std::unique_ptr<HiveKey>> children_;
    // Indexes by folded name, made only once a key has many sub-keys or values: the few of
    // most keys are found by going through them, and the keys stay small.
    std::unique_ptr<std::unordered_map<std::string, HiveKey*>> childIndex_;
    std::unique_ptr<std::unordered_map<std::string, ValueIt>> valueIndex_;
};

enum class HiveFileKind {
    Empty,    // nothing but blanks: a hive without keys
    Regedit,  // a "REGEDIT4" or "Windows Registry Editor Version 5.00" file
    Foreign,  // anything else: read as empty, and never written over
    Refused,  // a hive too large for its file's size (kHiveMemoryFactor): read as empty and
              // never written over, as a foreign file
};

// The blanks around the parts of a hive file's line: spaces and tabs, and at its end the
// carriage return of a CR LF line end.
namespace hive_text {
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
inline std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}
inline std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}
// The value of a hexadecimal digit, -1 for another character.
int HexDigit(char c);
// 1 to maxDigits hexadecimal digits and nothing else.
bool ParseHexNumber(std::string_view s, std::size_t maxDigits, DWORD& out);
// "xx,xx,..." (blanks around each) with an optional trailing comma, as bytes.
bool ParseHexBytes(std::string_view list, std::string& out);
}  // namespace hive_text

// The levels below the root that a section line ("[HKEY_CURRENT_USER\\Software\\X]", blanks
// before it already taken off) opens, empty levels left out. False for a key deletion
// ("[-...]"), a section of another root, a line without its "]" and a key deeper than
// kMaxKeyDepth: the file keeps nothing under those.
bool SectionLevels(std::string_view line, std::string_view rootName,
                   std::vector<std::string_view>& levels);

// What a scan of a hive file hands on: the tree parse builds keys from it, an index keeps
// where each key's sections are.
class HiveSink {
  public:
    virtual ~HiveSink() = default;
    // A section of the root opens the key of `levels`; its line starts at `offset` of the
    // bytes scanned. Returns what the keys it adds would take in a tree.
    virtual std::size_t OpenKey(const std::vector<std::string_view>& levels,
                                std::uint64_t offset) = 0;
    // A value of the key last opened is set (returns what it adds to a tree) or removed.
    virtual std::size_t SetValue(HiveValue value) = 0;
    virtual void RemoveValue(std::string_view name) = 0;
    // False: values are only passed over, never made.
    virtual bool WantsValues() const { return true; }
};

// How the lines of a file are read: UTF-8, each line decoded from Windows-1252 when it is
// not valid UTF-8; UTF-16LE, each line converted on its own; or taken as they are.
enum class HiveLineForm { Decoded, Utf16, AsIs };

// The form of a hive file's lines, and where they start (behind a byte-order mark).
HiveLineForm HiveFormOf(std::string_view bytes, std::size_t& start);

// What a file of `size` bytes may take in memory as a tree before it is refused.
inline std::size_t HiveBudget(std::size_t size) {
    return kHiveMemoryFactor * size + kHiveMemorySlack;
}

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

// Reads a hive file's bytes (UTF-8, Windows-1252 lines, or UTF-16LE with its byte-order mark)
// into `root`, which stands for the root key named `rootName` ("HKEY_CURRENT_USER"). Sections
// of other roots, key deletions, value deletions and lines that cannot be read are passed over.
// A refused file leaves `root` without sub-keys or values.
HiveFileKind ParseHive(std::string_view bytes, std::string_view rootName, HiveKey& root);

// Reads up to `length` bytes of a file from `offset` on into `out` (fewer at its end);
// false on a read error.
using HiveReadAt = std::function<bool(std::uint64_t offset, std::size_t length, std::string& out)>;

// Scans a whole hive file of `size` bytes, read a part at a time, as ParseHive reads it,
// handing its keys and values to `sink` and refusing the file as ParseHive does (the sink
// tells what each part takes). `form` is the file's, `unicode` tells whether it is of
// version 5.00 (hex texts in UTF-16), `failed` whether a read failed on the way.
HiveFileKind ScanHive(const HiveReadAt& read, std::uint64_t size, std::string_view rootName,
                      HiveSink& sink, HiveLineForm& form, bool& unicode, bool& failed);

// Scans one section: `section` starts with a section line of a file of that form and
// version. True when it ends before the bytes do, at the next section line.
bool ScanSection(std::string_view section, HiveLineForm form, bool unicode,
                 std::string_view rootName, HiveSink& sink);

// The hive as a "Windows Registry Editor Version 5.00" file in UTF-8 with CR LF line ends;
// values of every type come out with their bytes unchanged.
std::string WriteHive(const HiveKey& root, std::string_view rootName);

}  // namespace platform::linux_detail
