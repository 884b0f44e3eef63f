/*
 * Keeps each key's sub-keys and values, found by name ignoring case, by walking them in order
 * until a key holds more than kIndexFrom of either. Past that count, a map keyed by the folded
 * name is built over all of them. That map must then be updated with every insertion and removal.
 * Find walks a path one FindChild at a time.
 */
#include "platform/linux/hive/hive_tree.h"

#include <iterator>

#include "platform/common/names_without_case.h"

namespace platform::linux_detail {

using common::FoldName;
using common::NamesEqual;

namespace {

// How many sub-keys or values a key holds before it indexes them.
constexpr std::size_t kIndexFrom = 8;

}  // namespace

// The map needs one hash look-up of the folded name; without it the first child whose name matches
// wins.
HiveKey* HiveKey::FindChild(std::string_view name) const {
    if (childIndex_) {
        const auto it = childIndex_->find(FoldName(name));
        return it == childIndex_->end() ? nullptr : it->second;
    }
    for (const auto& child : children_) {
        if (NamesEqual(child->Name(), name)) {
            return child.get();
        }
    }
    return nullptr;
}

// Each child lives in its own unique_ptr, so the raw pointers in the map stay valid when the
// vector grows.
HiveKey& HiveKey::GetOrAddChild(std::string_view name, bool* added) {
    HiveKey* found = FindChild(name);
    if (added != nullptr) {
        *added = found == nullptr;
    }
    if (found != nullptr) {
        return *found;
    }
    children_.push_back(std::make_unique<HiveKey>(std::string(name)));
    HiveKey* child = children_.back().get();
    if (childIndex_) {
        childIndex_->emplace(FoldName(name), child);
    } else if (children_.size() > kIndexFrom) {
        childIndex_ = std::make_unique<std::unordered_map<std::string, HiveKey*>>();
        for (const auto& c : children_) {
            childIndex_->emplace(FoldName(c->Name()), c.get());
        }
    }
    return *child;
}

// List iterators stay valid when other values are added or erased, which is what lets the map hold
// them.
std::list<HiveValue>::const_iterator HiveKey::FindValueIt(std::string_view name) const {
    if (valueIndex_) {
        const auto it = valueIndex_->find(FoldName(name));
        return it == valueIndex_->end() ? values_.end() : it->second;
    }
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        if (NamesEqual(it->name, name)) {
            return it;
        }
    }
    return values_.end();
}

const HiveValue* HiveKey::FindValue(std::string_view name) const {
    const auto it = FindValueIt(name);
    return it == values_.end() ? nullptr : &*it;
}

void HiveKey::SetValue(HiveValue value) {
    const auto found = FindValueIt(value.name);
    if (found != values_.end()) {
        // The name keeps the spelling it was created with.
        const ValueIt it = values_.erase(found, found);  // the same place, without const
        // The node is changed in place, so a map entry that points to it still holds.
        it->type = value.type;
        it->data = std::move(value.data);
        return;
    }
    values_.push_back(std::move(value));
    if (valueIndex_) {
        valueIndex_->emplace(FoldName(values_.back().name), std::prev(values_.end()));
    } else if (values_.size() > kIndexFrom) {
        valueIndex_ = std::make_unique<std::unordered_map<std::string, ValueIt>>();
        for (auto it = values_.begin(); it != values_.end(); ++it) {
            valueIndex_->emplace(FoldName(it->name), it);
        }
    }
}

// The map entry is dropped before the list node it points to, so the map keeps no iterator to an
// erased value.
bool HiveKey::RemoveValue(std::string_view name) {
    const auto found = FindValueIt(name);
    if (found == values_.end()) {
        return false;
    }
    if (valueIndex_) {
        valueIndex_->erase(FoldName(name));
    }
    values_.erase(found);
    return true;
}

// An empty path gives this key itself.
HiveKey* HiveKey::Find(const std::vector<std::string>& path) {
    HiveKey* key = this;
    for (const std::string& level : path) {
        key = key->FindChild(level);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

}  // namespace platform::linux_detail
