#include "platform/linux/hive/hive_index.h"

#include <algorithm>

#include "platform/common/names_without_case.h"
#include "platform/linux/hive/hive_hashes.h"

namespace platform::linux_detail {

using common::NamesEqual;

namespace {

std::uint64_t PathHash(const std::vector<std::string>& path) {
    std::uint64_t hash = 0;
    for (const std::string& level : path) {
        hash = FoldedPathHash(hash, level);
    }
    return hash;
}

// A value's hash within its key's.
std::uint64_t ValueHash(std::uint64_t key, std::string_view name) {
    return FoldedPathHash(key * 0x9e3779b97f4a7c15u + 1, name);
}

// The first section of a look-up's place: whether it is the key's, and what the key's value
// of the wanted name becomes in it.
class SectionReader : public HiveSink {
  public:
    SectionReader(const std::vector<std::string>& path, bool below, const std::string* name,
                  HiveLookup& found)
        : path_(path), below_(below), name_(name), found_(found) {}

    bool Matched() const { return matched_; }

    std::size_t OpenKey(const std::vector<std::string_view>& levels, std::uint64_t) override {
        if (below_ ? levels.size() <= path_.size() : levels.size() != path_.size()) {
            return 0;
        }
        for (std::size_t k = 0; k < path_.size(); ++k) {
            if (!NamesEqual(levels[k], path_[k])) {
                return 0;
            }
        }
        matched_ = true;
        return 0;
    }
    std::size_t SetValue(HiveValue value) override {
        if (Wanted(value.name)) {
            found_.valueFound = true;
            found_.value.type = value.type;
            found_.value.data = std::move(value.data);
            if (found_.value.name.empty()) {
                found_.value.name = std::move(value.name);  // the spelling it was made with
            }
        }
        return 0;
    }
    void RemoveValue(std::string_view name) override {
        if (Wanted(name)) {
            found_.valueFound = false;
            found_.value = HiveValue();
        }
    }

  private:
    bool Wanted(std::string_view name) const {
        return matched_ && !below_ && name_ != nullptr && NamesEqual(name, *name_);
    }

    const std::vector<std::string>& path_;
    bool below_;
    const std::string* name_;
    HiveLookup& found_;
    bool matched_ = false;
};

}  // namespace

// Counts what a tree would take as ParseHive does, by hashes of the keys' paths and of the
// values' names (so about 16 bytes a key or value, and only while the file is indexed), and
// notes every section of the root. Without `exactValues`, every value counts as new: more
// than the tree would take, so a file kept that way is kept by the tree too, and only a
// file that this refuses needs the values told apart.
class HiveIndex::Builder : public HiveSink {
  public:
    // `sections`: about how many section lines the file has, at most.
    Builder(std::vector<Entry>& entries, bool exactValues, std::size_t sections)
        : entries_(entries), exactValues_(exactValues) {
        keys_.Reserve(sections);
        entries_.reserve(sections);
    }

    std::size_t OpenKey(const std::vector<std::string_view>& levels,
                        std::uint64_t offset) override {
        std::size_t used = 0;
        std::uint64_t hash = 0;
        for (std::size_t k = 0; k < levels.size(); ++k) {
            hash = FoldedPathHash(hash, levels[k]);
            if (keys_.Insert(hash)) {
                used += HiveKey::kKeyFootprint + levels[k].size();
                if (k + 1 < levels.size()) {
                    Add(hash, offset | kBelow);
                }
            }
        }
        Add(hash, offset);
        current_ = hash;
        keysUsed_ += used;
        return used;
    }
    std::size_t SetValue(HiveValue value) override {
        const auto size = static_cast<std::uint32_t>(value.data.size());
        if (!exactValues_) {
            return HiveKey::kValueFootprint + value.name.size() + size;
        }
        const std::uint64_t hash = ValueHash(current_, value.name);
        std::uint32_t* old = values_.Find(hash);
        if (old == nullptr) {
            values_.Insert(hash, size);
            return HiveKey::kValueFootprint + value.name.size() + size;
        }
        const std::size_t grown = size > *old ? size - *old : 0;
        *old = size;
        return grown;
    }
    void RemoveValue(std::string_view name) override {
        if (exactValues_) {
            values_.Erase(ValueHash(current_, name));
        }
    }

    std::size_t KeysUsed() const { return keysUsed_; }

  private:
    void Add(std::uint64_t hash, std::uint64_t place) {
        entries_.push_back({static_cast<std::uint32_t>(hash >> 32),
                            static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(place)});
    }

    std::vector<Entry>& entries_;
    bool exactValues_;
    std::size_t keysUsed_ = 0;
    HashSet64 keys_;
    HashTable64 values_;
    std::uint64_t current_ = 0;
};

HiveFileKind HiveIndex::Build(const HiveReadAt& read, std::uint64_t size, std::string_view rootName,
                              bool& failed) {
    // Room for a key every 128 bytes saves growing the tables on the way for most files.
    const std::size_t sections = static_cast<std::size_t>(size / 128);
    for (const bool exactValues : {false, true}) {
        entries_.clear();
        Builder builder(entries_, exactValues, sections);
        kind_ = ScanHive(read, size, rootName, builder, form_, unicode_, failed);
        // The keys are counted exactly either way: when they alone are too many, so it stays.
        if (kind_ != HiveFileKind::Refused || failed || builder.KeysUsed() > HiveBudget(size)) {
            break;
        }
    }
    if (kind_ != HiveFileKind::Regedit || failed) {
        entries_.clear();
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.Hash() != b.Hash() ? a.Hash() < b.Hash()
                                    : (a.place & ~kBelow) < (b.place & ~kBelow);
    });
    entries_.shrink_to_fit();
    return kind_;
}

HiveFileKind HiveIndex::Build(std::string_view bytes, std::string_view rootName) {
    const HiveReadAt read = [bytes](std::uint64_t offset, std::size_t length, std::string& out) {
        out = offset < bytes.size() ? std::string(bytes.substr(offset, length)) : std::string();
        return true;
    };
    bool failed = false;
    return Build(read, bytes.size(), rootName, failed);
}

std::vector<HiveIndex::Place> HiveIndex::Places(const std::vector<std::string>& path) const {
    const std::uint64_t hash = PathHash(path);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                               [](const Entry& e, std::uint64_t h) { return e.Hash() < h; });
    std::vector<Place> places;
    for (; it != entries_.end() && it->Hash() == hash; ++it) {
        places.push_back({it->place & ~kBelow, (it->place & kBelow) != 0});
    }
    return places;
}

namespace {

// The part of the file last read, so that sections close to each other cost one read.
class FileWindow {
  public:
    explicit FileWindow(const HiveReadAt& read) : read_(read) {}

    // The bytes from `offset` on, at least `length` of them unless the file ends first;
    // false on a read error.
    bool From(std::uint64_t offset, std::size_t length, std::string_view& out) {
        const bool inside = offset >= from_ && offset <= from_ + bytes_.size();
        if (!inside || (offset + length > from_ + bytes_.size() && !atEnd_)) {
            length = std::max(length, kRead);
            if (!read_(offset, length, bytes_)) {
                return false;
            }
            from_ = offset;
            atEnd_ = bytes_.size() < length;
        }
        out = std::string_view(bytes_).substr(offset - from_);
        return true;
    }
    // Whether the bytes last handed out run to the end of the file.
    bool AtEnd() const { return atEnd_; }

  private:
    static constexpr std::size_t kRead = 16 * 1024;
    const HiveReadAt& read_;
    std::uint64_t from_ = 0;
    std::string bytes_;
    bool atEnd_ = false;
};

}  // namespace

LookUpStatus LookUpInHive(const HiveIndex& index, const HiveReadAt& read, std::string_view rootName,
                          const std::vector<std::string>& path, const std::string* valueName,
                          HiveLookup& found) {
    found = HiveLookup();
    found.keyFound = path.empty();  // the root is there, whatever its file holds
    if (index.Kind() != HiveFileKind::Regedit) {
        return LookUpStatus::Done;
    }
    // A section line follows a line end: the bytes before it are read as well, to see that.
    const std::string_view lineEnd =
        index.Form() == HiveLineForm::Utf16 ? std::string_view("\n\0", 2) : "\n";
    FileWindow window(read);
    for (const HiveIndex::Place& place : index.Places(path)) {
        if (place.offset < lineEnd.size()) {
            return LookUpStatus::Stale;
        }
        const std::uint64_t from = place.offset - lineEnd.size();
        for (std::size_t length = 4096;; length *= 2) {
            std::string_view bytes;
            if (!window.From(from, length, bytes)) {
                return LookUpStatus::ReadError;
            }
            if (bytes.substr(0, lineEnd.size()) != lineEnd) {
                return LookUpStatus::Stale;
            }
            // What the section makes of the value, from what the earlier sections left.
            HiveLookup section = found;
            SectionReader reader(path, place.below, valueName, section);
            const bool ended = ScanSection(bytes.substr(lineEnd.size()), index.Form(),
                                           index.Unicode(), rootName, reader);
            if (ended || window.AtEnd()) {
                if (!reader.Matched()) {
                    return LookUpStatus::Stale;
                }
                found = std::move(section);
                found.keyFound = true;
                break;
            }
            length = std::max(length, bytes.size());
        }
    }
    return LookUpStatus::Done;
}

HiveLookup LookUpInTree(const HiveKey& root, const std::vector<std::string>& path,
                        const std::string* valueName) {
    HiveLookup found;
    const HiveKey* key = &root;
    for (const std::string& level : path) {
        if (key = key->FindChild(level); key == nullptr) {
            return found;
        }
    }
    found.keyFound = true;
    if (valueName != nullptr) {
        if (const HiveValue* v = key->FindValue(*valueName); v != nullptr) {
            found.valueFound = true;
            found.value = *v;
        }
    }
    return found;
}

}  // namespace platform::linux_detail
