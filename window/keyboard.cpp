/*
 * Builds the keyboard's focus order for the open panel, and sets and clears the focus mark.
 * PanelFocusOrder gathers the panel's picture boxes, the update button while an update is listed,
 * and the language list. It drops the hidden and disabled ones and sorts the rest with
 * ReadingOrder. MoveAlong then picks a position in that order for a key. MarkFocus walks the same
 * boxes through ForEachPanelBox.
 */
#include "window/keyboard.h"

#include <algorithm>
#include <numeric>

#include "app/program_values.h"
#include "window/main_form.h"

namespace {

// Every picture box of the panel that can take the focus, wherever it is in the order.
template <class Visit>
void ForEachPanelBox(Visit visit) {
    // The arrays are visited in this fixed order. Because the sort is stable, this order decides
    // only between controls with the same top and left.
    for (const auto* array : {&Main->Btn, &Main->BtnCfg, &Main->Banner}) {
        for (int index : array->Indexes()) {
            visit((*array)(index));
        }
    }
    if (Main->BtnUpd != nullptr) {
        visit(*Main->BtnUpd);
    }
}

}  // namespace

std::vector<int> ReadingOrder(const std::vector<platform::Rect>& places) {
    std::vector<int> order(places.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const platform::Rect& p = places[static_cast<std::size_t>(a)];
        const platform::Rect& q = places[static_cast<std::size_t>(b)];
        // Only top and left are compared. Places with (top 10, left 40), (10, 20) and (5, 99) give
        // the order 2, 1, 0.
        return p.top != q.top ? p.top < q.top : p.left < q.left;
    });
    return order;
}

int MoveAlong(int count, int at, int key, int shift) {
    int step = 0;
    if (key == platform::KeyTab) {
        // Only bit 1 of shift counts as the Shift key here.
        step = (shift & 1) != 0 ? -1 : 1;
    } else if (key == platform::KeyRight || key == platform::KeyDown) {
        step = 1;
    } else if (key == platform::KeyLeft || key == platform::KeyUp) {
        step = -1;
    }
    if (step == 0 || count <= 0) {
        return -1;
    }
    if (at < 0 || at >= count) {
        // With no current position, a forward key starts at the first control and a backward key
        // at the last.
        return step > 0 ? 0 : count - 1;
    }
    // Adding count before % keeps the result non-negative: stepping back from 0 among 5 gives (0 -
    // 1 + 5) % 5 = 4.
    return (at + step + count) % count;
}

std::vector<platform::Control*> PanelFocusOrder() {
    std::vector<platform::Control*> controls;
    if (Main == nullptr) {
        return controls;
    }
    ForEachPanelBox([&](platform::PictureBox& box) {
        // The update button does nothing until an update is listed.
        if (&box == Main->BtnUpd && !UpdateAvailable) {
            return;
        }
        controls.push_back(&box);
    });
    if (Main->Lng != nullptr) {
        controls.push_back(Main->Lng);
    }
    // Filtering comes after gathering, so the update button and the language list are also dropped
    // while hidden or disabled.
    std::erase_if(controls,
                  [](const platform::Control* c) { return !c->Visible() || !c->Enabled(); });
    std::vector<platform::Rect> places;
    for (const platform::Control* c : controls) {
        // Right and bottom are filled in, but ReadingOrder uses only top and left.
        places.push_back({c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()});
    }
    std::vector<platform::Control*> ordered;
    for (int i : ReadingOrder(places)) {
        ordered.push_back(controls[static_cast<std::size_t>(i)]);
    }
    return ordered;
}

platform::FocusMark PanelFocusMark() {
    return {true, platform::Rgb(255, 236, 64), platform::Rgb(44, 44, 6)};
}

void MarkFocus(const platform::PictureBox* control) {
    if (Main == nullptr) {
        return;
    }
    const platform::FocusMark mark = PanelFocusMark();
    ForEachPanelBox([&](platform::PictureBox& box) {
        // Every box but the one matched by address gets an empty mark, so one call removes the
        // previous mark. A null control removes them all.
        box.SetFocusMark(&box == control ? mark : platform::FocusMark{});
    });
}

void ClearFocusMark() {
    MarkFocus(nullptr);
}
