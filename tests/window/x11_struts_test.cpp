// The work area of one monitor worked out from the struts the docks and panels set.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/qt/x11_struts.h"

namespace {

using platform::Rect;
using platform::qt::Strut;
using platform::qt::StrutFromValues;
using platform::qt::StrutWorkArea;

// A partial strut as a property holds it.
Strut Partial(std::vector<std::uint32_t> v, int width = 2560, int height = 1600) {
    // Parses the values with the given desktop size, since a strut's bands are measured against
    // the whole desktop and not one monitor.
    const std::vector<Strut> s = StrutFromValues(v.data(), v.size(), width, height);
    // Returns a default-constructed Strut when the values yield none, so a case still holds one
    // entry per listed value set.
    return s.empty() ? Strut{} : s.front();
}

// Each case lists the twelve values of an EWMH partial strut (left, right, top and bottom depths,
// then each edge's start and end coordinates) and expects the monitor rectangle as left, top,
// right and bottom edges.
TEST(X11Struts, EachMonitorLosesOnlyTheBandsThatCrossIt) {
    // Two 1280 x 800 monitors side by side on a 2560 x 800 desktop, or one above the other on
    // 1280 x 1600.
    const Rect left{0, 0, 1280, 800}, right{1280, 0, 2560, 800};
    // For the top-panel case on the lower monitor, the depth of 830 is counted from the desktop's
    // top at 0, so the lower monitor, spanning 800 to 1600, keeps 830 to 1600.
    const Rect upper{0, 0, 1280, 800}, lower{0, 800, 1280, 1600};
    // In the last case the top depth of 900 would cover the whole 800-pixel monitor and is
    // skipped, while the bottom 10 still applies: 800 - 10 = 790.
    const struct {
        const char* what;
        Rect monitor;
        int width, height;
        std::vector<std::vector<std::uint32_t>> struts;
        Rect area;
    } cases[] = {
        {"no docks", left, 2560, 800, {}, left},
        {"a bottom panel along the whole of one screen",
         {0, 0, 1280, 800},
         1280,
         800,
         {{0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 1279}},
         {0, 0, 1280, 774}},
        {"its end given as the width, past the last pixel",
         {0, 0, 1280, 800},
         1280,
         800,
         {{0, 0, 0, 21, 0, 0, 0, 0, 0, 0, 0, 1280}},
         {0, 0, 1280, 779}},
        {"a panel on the right screen, seen from it",
         right,
         2560,
         800,
         {{0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 1280, 2559}},
         {1280, 0, 2560, 770}},
        {"the same panel, seen from the left screen",
         left,
         2560,
         800,
         {{0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 1280, 2559}},
         left},
        {"a bottom panel on the lower screen",
         lower,
         1280,
         1600,
         {{0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1279}},
         {0, 800, 1280, 1570}},
        {"a top panel on the lower screen reaches down from the desktop's top",
         lower,
         1280,
         1600,
         {{0, 0, 830, 0, 0, 0, 0, 0, 0, 1279, 0, 0}},
         {0, 830, 1280, 1600}},
        {"a top panel on the upper screen does not touch the lower",
         lower,
         1280,
         1600,
         {{0, 0, 24, 0, 0, 0, 0, 0, 0, 1279, 0, 0}},
         lower},
        {"left and right docks on one screen",
         left,
         1280,
         800,
         {{48, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0}, {0, 64, 0, 0, 0, 0, 100, 699, 0, 0, 0, 0}},
         {48, 0, 1216, 800}},
        {"a right dock on the right screen, along the desktop's right edge",
         right,
         2560,
         800,
         {{0, 40, 0, 0, 0, 0, 0, 799, 0, 0, 0, 0}},
         {1280, 0, 2520, 800}},
        {"the deeper of two panels on one edge",
         upper,
         1280,
         1600,
         {{0, 0, 20, 0, 0, 0, 0, 0, 0, 1279, 0, 0}, {0, 0, 35, 0, 0, 0, 0, 0, 0, 600, 0, 0}},
         {0, 35, 1280, 800}},
        {"a strut that would leave nothing is ignored",
         left,
         1280,
         800,
         {{0, 0, 900, 0, 0, 0, 0, 0, 0, 1279, 0, 0}, {0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 1279}},
         {0, 0, 1280, 790}},
    };
    // Each case builds its struts from its own desktop size, so a side-by-side layout and a
    // stacked one can share this loop.
    for (const auto& c : cases) {
        std::vector<Strut> struts;
        for (const auto& v : c.struts) {
            struts.push_back(Partial(v, c.width, c.height));
        }
        // The case's description is printed on failure, so a broken case can be told apart from
        // the others.
        EXPECT_EQ(StrutWorkArea(c.monitor, c.width, c.height, struts), c.area) << c.what;
    }
}

// Only counts of 4 or 12 values make a strut; the four-value form has no start and end values, so
// it spans its whole edge.
TEST(X11Struts, TheOlderFourValueFormReservesWholeEdgesAndOtherCountsNothing) {
    const std::uint32_t four[] = {0, 0, 0, 26};
    const std::vector<Strut> whole = StrutFromValues(four, 4, 2560, 800);
    ASSERT_EQ(whole.size(), 1u);
    // Along the whole bottom edge: it crosses both screens.
    EXPECT_EQ(StrutWorkArea({0, 0, 1280, 800}, 2560, 800, whole), (Rect{0, 0, 1280, 774}));
    EXPECT_EQ(StrutWorkArea({1280, 0, 2560, 800}, 2560, 800, whole), (Rect{1280, 0, 2560, 774}));

    const std::uint32_t values[12] = {0, 0, 0, 26};
    const std::uint32_t zero[12] = {};
    // The array holds twelve values but only three are offered, which is neither accepted count.
    EXPECT_TRUE(StrutFromValues(values, 3, 1280, 800).empty());
    EXPECT_TRUE(StrutFromValues(values, 0, 1280, 800).empty());
    // A null pointer yields nothing even with a count of 12.
    EXPECT_TRUE(StrutFromValues(nullptr, 12, 1280, 800).empty());
    // Twelve zero values reserve nothing, so no strut is returned.
    EXPECT_TRUE(StrutFromValues(zero, 12, 1280, 800).empty());
    // Depths beyond any screen leave the monitor alone rather than wrap around.
    const std::uint32_t huge[12] = {0xFFFFFFFFu, 0, 0, 0, 0, 0xFFFFFFFFu};
    // A left depth of 0xFFFFFFFF is larger than any screen; it leaves the monitor whole rather
    // than turning negative as an int.
    EXPECT_EQ(StrutWorkArea({0, 0, 1280, 800}, 1280, 800, StrutFromValues(huge, 12, 1280, 800)),
              (Rect{0, 0, 1280, 800}));
}

}  // namespace
