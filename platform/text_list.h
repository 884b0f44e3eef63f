// A list of texts as the program fills and reads a list: the form's list box is one, and so is
// the language loader's own sorted list. Positions count from 0.
#pragma once
#include <string>

namespace platform {

class TextList {
  public:
    virtual ~TextList() = default;

    // Removes every entry; nothing is selected afterwards.
    virtual void Clear() = 0;
    // Adds one entry. A sorted list puts it at its place in the list's order, else at the end.
    virtual void Add(const std::string& text) = 0;
    virtual int Count() const = 0;
    // The entry at index (0 to Count() - 1); the empty text for any other index.
    virtual std::string Item(int index) const = 0;

    // The selected entry's index, or -1 when none is selected.
    virtual int SelectedIndex() const = 0;
    // Selects the entry at index; -1 (or any index outside the list) selects nothing.
    virtual void Select(int index) = 0;
};

}  // namespace platform
