// The parser of a hive in the regedit export text format: a scan that hands a file's keys and
// values to a sink, and the parse that builds the tree from it. It works on bytes only so
// that it can be fed anything (the fuzz targets call it directly). Internal to the Linux
// layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/hive/hive_bytes.h"
#include "platform/linux/hive/hive_tree.h"

namespace platform::linux_detail {

// A file whose keys and values would take more memory than this many times its size, plus
// the slack, is refused whole: two bytes of a section line make a key of a hundred bytes and
// more, so a few megabytes of deep, distinct keys would otherwise take gigabytes.
inline constexpr std::size_t kHiveMemoryFactor = 6;
inline constexpr std::size_t kHiveMemorySlack = 1u << 20;

// What a file of `size` bytes may take in memory as a tree before it is refused.
inline std::size_t HiveBudget(std::size_t size) {
    return kHiveMemoryFactor * size + kHiveMemorySlack;
}

enum class HiveFileKind {
    Empty,    // nothing but blanks: a hive without keys
    Regedit,  // a "REGEDIT4" or "Windows Registry Editor Version 5.00" file
    Foreign,  // anything else: read as empty, and never written over
    Refused,  // a hive too large for its file's size (kHiveMemoryFactor): read as empty and
              // never written over, as a foreign file
};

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

// Reads a hive file's bytes (UTF-8, Windows-1252 lines, or UTF-16LE with its byte-order mark)
// into `root`, which stands for the root key named `rootName` ("HKEY_CURRENT_USER"). Sections
// of other roots, key deletions, value deletions and lines that cannot be read are passed over.
// A refused file leaves `root` without sub-keys or values.
HiveFileKind ParseHive(std::string_view bytes, std::string_view rootName, HiveKey& root);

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

}  // namespace platform::linux_detail
