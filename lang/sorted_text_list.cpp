#include "lang/sorted_text_list.h"

#include <algorithm>

#include "lang/list_order.h"

SortedTextList XFerLS;

void SortedTextList::Clear() {
    entries_.clear();
    unsorted_ = false;
    selected_ = -1;
}

void SortedTextList::Add(const std::string& text) {
    if (entries_.empty() || !ListOrderLess{}(text, entries_.back())) {
        entries_.push_back(text);  // already in order: a well-formed language file
        return;
    }
    if (selected_ < 0) {
        // Sorted once, when the entries are next read: a file in reverse order would
        // otherwise cost one shift of the whole list per entry. The order never depends on
        // the order of insertion, so the result is the same.
        entries_.push_back(text);
        unsorted_ = true;
        return;
    }
    Sort();
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), text, ListOrderLess{});
    const auto index = static_cast<int>(at - entries_.begin());
    entries_.insert(at, text);
    // The selection stays on its entry.
    if (selected_ >= index) {
        ++selected_;
    }
}

int SortedTextList::Count() const {
    return static_cast<int>(entries_.size());
}

std::string SortedTextList::Item(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    Sort();
    return entries_[static_cast<std::size_t>(index)];
}

int SortedTextList::SelectedIndex() const {
    return selected_;
}

void SortedTextList::Select(int index) {
    Sort();
    selected_ = (index >= 0 && index < Count()) ? index : -1;
}

void SortedTextList::Sort() const {
    if (unsorted_) {
        std::sort(entries_.begin(), entries_.end(), ListOrderLess{});
        unsorted_ = false;
    }
}
