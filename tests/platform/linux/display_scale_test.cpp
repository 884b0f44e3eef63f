// The display scale steps both backends choose from, and the design's lengths at each.
#include "platform/common/display_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayScale, TheNearestStepToTheScreensDpi) {
    const struct {
        int dpi, percent;
    } cases[] = {
        {0, 100},   {-5, 100},  {72, 100},  {96, 100},  {107, 100}, {108, 100},    {109, 125},
        {120, 125}, {130, 125}, {144, 150}, {156, 150}, {157, 175}, {168, 175},    {192, 200},
        {216, 200}, {217, 250}, {240, 250}, {288, 300}, {400, 300}, {100000, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ScaleStepForDpi(c.dpi), c.percent) << c.dpi << " dpi";
    }
}

TEST(DisplayScale, DesignPixelsTileTheScreensWithoutGaps) {
    EXPECT_EQ(platform::ScaledPixels(289, 100), 289);
    EXPECT_EQ(platform::ScaledPixels(289, 125), 361);  // 361.25
    EXPECT_EQ(platform::ScaledPixels(289, 150), 434);  // 433.5: a half rounds up
    EXPECT_EQ(platform::ScaledPixels(75, 175), 131);   // 131.25
    EXPECT_EQ(platform::ScaledPixels(-3, 150), -4);    // -4.5 rounds up to -4
    EXPECT_EQ(platform::ScaledPixels(-1, 125), -1);
    // Consecutive pixels meet: each one's end is the next one's start, none is empty.
    for (int percent : platform::kScaleSteps) {
        for (int x = -10; x < 300; ++x) {
            EXPECT_GE(platform::ScaledPixels(x + 1, percent) - platform::ScaledPixels(x, percent),
                      1)
                << x << " at " << percent;
        }
    }
}

TEST(DisplayScale, EachScaleHasItsOwnFolderOfPictures) {
    EXPECT_EQ(platform::ScaledPictureName("skin0.bmp", 100), "skin0.bmp");
    EXPECT_EQ(platform::ScaledPictureName("up_hand.cur", 175), "scale175/up_hand.cur");
}

}  // namespace
