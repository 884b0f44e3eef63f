// A registry hive in the regedit export text format: the parser and the writer, working on
// bytes only so that they can be fed anything (the fuzz targets call them directly).
// Internal to the Linux layer.
#pragma once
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
}  // namespace hive_text

// The levels below the root that a section line ("[HKEY_CURRENT_USER\\Software\\X]", blanks
// before it already taken off) opens, empty levels left out. False for a key deletion
// ("[-...]"), a section of another root, a line without its "]" and a key deeper than
// kMaxKeyDepth: the file keeps nothing under those.
bool SectionLevels(std::string_view line, std::string_view rootName,
                   std::vector<std::string_view>& levels);

// Reads a hive file's bytes (UTF-8, Windows-1252 lines, or UTF-16LE with its byte-order mark)
// into `root`, which stands for the root key named `rootName` ("HKEY_CURRENT_USER"). Sections
// of other roots, key deletions, value deletions and lines that cannot be read are passed over.
// A refused file leaves `root` without sub-keys or values.
HiveFileKind ParseHive(std::string_view bytes, std::string_view rootName, HiveKey& root);

// The hive as a "Windows Registry Editor Version 5.00" file in UTF-8 with CR LF line ends;
// values of every type come out with their bytes unchanged.
std::string WriteHive(const HiveKey& root, std::string_view rootName);

}  // namespace platform::linux_detail
