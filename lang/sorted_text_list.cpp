#include "lang/sorted_text_list.h"

#include <algorithm>

#include "lang/list_order.h"

SortedTextList XFerLS;

void SortedTextList::Clear() {
    entries_.clear();
    selected_ = -1;
}

void SortedTextList::Add(const std::string& text) {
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
    return entries_[static_cast<std::size_t>(index)];
}

int SortedTextList::SelectedIndex() const {
    return selected_;
}

void SortedTextList::Select(int index) {
    selected_ = (index >= 0 && index < Count()) ? index : -1;
}
