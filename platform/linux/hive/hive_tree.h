// A registry hive as a tree of keys and values in memory: what the parser builds, the writer
// writes out and a look-up walks. Internal to the Linux layer.
#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"
#include "platform/win_types.h"

namespace platform::linux_detail {

// Deeper keys are left out: the registry itself allows no more levels.
inline constexpr std::size_t kMaxKeyDepth = 512;

// The types whose data the registry keeps as text, in UTF-16LE.
inline bool IsTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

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

}  // namespace platform::linux_detail
