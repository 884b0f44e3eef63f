// A list that keeps its entries in the list order, without any toolkit: the language loader
// sorts the messages of a file through it.
#pragma once
#include <string>
#include <vector>

#include "platform/text_list.h"

class SortedTextList : public platform::TextList {
  public:
    void Clear() override;
    void Add(const std::string& text) override;
    int Count() const override;
    std::string Item(int index) const override;
    int SelectedIndex() const override;
    void Select(int index) override;

  private:
    void Sort() const;

    mutable std::vector<std::string> entries_;
    mutable bool unsorted_ = false;  // entries appended out of order, not yet sorted
    int selected_ = -1;
};

// The loader's sorting list; empty outside LoadLanguage.
extern SortedTextList XFerLS;
