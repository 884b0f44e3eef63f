/*
 * Hashes key paths with FNV-1a over ASCII-lowered bytes, chained from the parent's hash, then
 * mixes the result and maps 0 to 1. Both tables use linear probing in power-of-two vectors of at
 * least 1024 slots and grow before they pass half full. HashSet64 uses 0 to mark a free slot and
 * has no removal. HashTable64 marks an erased slot as gone so that probes go on past it. Its
 * taken_ counts used and gone slots, and Grow drops the gone ones.
 */
#include "platform/linux/hive/hive_hashes.h"

#include <algorithm>

#include "platform/common/names_without_case.h"

namespace platform::linux_detail {

using common::AsciiLower;

std::uint64_t FoldedPathHash(std::uint64_t parent, std::string_view name) {
    // The parent is folded into the seed, so the same name under two parents hashes apart; the
    // root's 0 leaves the plain seed.
    std::uint64_t h = parent ^ 0xcbf29ce484222325u;
    for (const char c : name) {
        h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 0x100000001b3u;
    }
    // A full mix, so that the slots of similar paths spread.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    // 0 is never returned because HashSet64 uses it for a free slot.
    return h == 0 ? 1 : h;
}

HashTable64::Slot* HashTable64::Locate(std::uint64_t key) {
    if (slots_.empty()) {
        return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    // Stops only at a free slot, passing gone ones; Insert keeps free slots, so the loop ends.
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
        if (slots_[i].state == kFree) {
            return nullptr;
        }
        if (slots_[i].state == kUsed && slots_[i].key == key) {
            return &slots_[i];
        }
    }
}

std::uint32_t* HashTable64::Find(std::uint64_t key) {
    Slot* slot = Locate(key);
    return slot == nullptr ? nullptr : &slot->value;
}

bool HashTable64::Insert(std::uint64_t key, std::uint32_t value) {
    if (Find(key) != nullptr) {
        return false;
    }
    // Gone slots count here too, so at least half the slots stay free; the first insert grows an
    // empty table to 1024.
    if ((taken_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = key & mask;
    // The first gone slot may be reused: Find already showed the key is absent.
    while (slots_[i].state == kUsed) {
        i = (i + 1) & mask;
    }
    taken_ += slots_[i].state == kFree ? 1 : 0;
    slots_[i] = {key, value, kUsed};
    return true;
}

void HashTable64::Erase(std::uint64_t key) {
    if (Slot* slot = Locate(key); slot != nullptr) {
        slot->state = kGone;
    }
}

namespace {

std::size_t SlotsFor(std::size_t count) {
    std::size_t size = 1024;
    // For a count of 600 the size becomes 2048, the first power of two of at least twice the
    // count.
    while (size < count * 2) {
        size *= 2;
    }
    return size;
}

}  // namespace

bool HashSet64::Insert(std::uint64_t hash) {
    if ((count_ + 1) * 2 > slots_.size()) {
        Grow(SlotsFor(count_ + 1));
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        // With no removal there are no gaps, so a duplicate always lies before the first free
        // slot.
        if (slots_[i] == hash) {
            return false;
        }
        if (slots_[i] == 0) {
            slots_[i] = hash;
            ++count_;
            return true;
        }
    }
}

void HashSet64::Reserve(std::size_t count) {
    if (SlotsFor(count) > slots_.size()) {
        Grow(SlotsFor(count));
    }
}

void HashSet64::Grow(std::size_t size) {
    // After the swap, old holds the previous slots and slots_ the new zeroed ones, into which the
    // hashes are put again.
    std::vector<std::uint64_t> old(size, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t h : old) {
        if (h != 0) {
            std::size_t i = h & mask;
            while (slots_[i] != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = h;
        }
    }
}

void HashTable64::Grow() {
    // Doubles, or starts at 1024; taken_ is recounted from used slots only, so gone slots cost
    // nothing after growing.
    std::vector<Slot> old(std::max<std::size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    taken_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.state == kUsed) {
            std::size_t i = s.key & mask;
            while (slots_[i].state != kFree) {
                i = (i + 1) & mask;
            }
            slots_[i] = s;
            ++taken_;
        }
    }
}

}  // namespace platform::linux_detail
