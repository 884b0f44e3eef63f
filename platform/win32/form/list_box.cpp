#include "platform/win32/form/list_box.h"

#include "platform/win32/wide_text.h"

namespace platform::win32 {

WinListBox::WinListBox(FormContext& context, ChildWindow* container) : ControlOn(context) {
    PlaceIn(container);
}

void WinListBox::MakeWindow(HWND parent, DWORD style, const RECT& bounds) {
    CreateStandard(L"LISTBOX",
                   style | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, parent,
                   bounds);
    if (hwnd_ == nullptr) {
        return;
    }
    // The desktop's font, sized in the design's pixels like the captions.
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    for (const std::string& item : items_) {
        const std::wstring wide = Widen(item);
        SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    SendMessageW(hwnd_, LB_SETCURSEL, selected_, 0);
}

void WinListBox::Clear() {
    items_.clear();
    current_ = -1;
    selected_ = -1;
    if (hwnd_ != nullptr) {
        SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
    }
}

void WinListBox::Add(const std::string& text) {
    std::size_t at = items_.size();
    if (order_ != nullptr) {
        // After every entry that does not sort after it, so equal entries keep their order.
        std::size_t low = 0, high = items_.size();
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (order_(items_[mid], text) <= 0) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        at = low;
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), text);
    if (hwnd_ != nullptr) {
        const std::wstring wide = Widen(text);
        SendMessageW(hwnd_, LB_INSERTSTRING, at, reinterpret_cast<LPARAM>(wide.c_str()));
    } else if (selected_ >= static_cast<int>(at)) {
        ++selected_;  // as the window moves its selection
    }
    // The selected entry moves down with an entry put above it.
    current_ = SelectedIndex();
}

std::string WinListBox::Item(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : std::string();
}

int WinListBox::SelectedIndex() const {
    if (hwnd_ == nullptr) {
        return selected_;
    }
    const LRESULT index = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int>(index);
}

void WinListBox::Select(int index) {
    selected_ = index >= 0 && index < Count() ? index : -1;
    if (hwnd_ != nullptr) {
        SendMessageW(hwnd_, LB_SETCURSEL, selected_, 0);
    }
    // Choosing an entry from the program is a Click as choosing it with the mouse is.
    SelectionMoved();
}

bool WinListBox::HandleOwn(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    const int key = static_cast<int>(wParam);
    const bool programs = key == KeyTab || key == KeyReturn || key == KeyEscape;
    if (message == WM_KEYDOWN && programs && keyDown_) {
        result = 0;
        return RaiseKeyDown(wParam, keyDown_);
    }
    // Their characters would make the list search its entries for them.
    if (message == WM_CHAR && (key == '\t' || key == '\r' || key == 27) && keyDown_) {
        result = 0;
        return true;
    }
    return false;
}

HBRUSH WinListBox::Colours(HDC dc) {
    SetTextColor(dc, fore_);
    SetBkColor(dc, back_);
    return BackBrush();
}

void WinListBox::Notify(int code) {
    if (code == LBN_SELCHANGE) {
        SelectionMoved();
    }
}

void WinListBox::SelectionMoved() {
    const int index = SelectedIndex();
    if (index == current_) {
        return;
    }
    current_ = index;
    if (index >= 0 && click_) {
        ClickHandler handler = click_;
        handler();
    }
}

}  // namespace platform::win32
