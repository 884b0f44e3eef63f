#include <gtest/gtest.h>

#include "misc/text_utils.h"

TEST(ReplaceAll, ResumesBehindTheInsertedText) {
    EXPECT_EQ(ReplaceAll("&", "&&", "a&b&c"), "a&&b&&c");
    EXPECT_EQ(ReplaceAll("aa", "a", "aaaa"), "aa");
}
