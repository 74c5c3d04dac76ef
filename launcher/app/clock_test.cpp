/*
 * Checks the formatter on fixed moments, and the clock readers by range and shape because their
 * values change.
 */
#include "launcher/app/clock.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(FormatTimestamp, PadsEveryField) {
    EXPECT_EQ(format_timestamp(5), "1970-01-01T00:00:00.005Z");
    // A leap day in a century year, then the last millisecond before 2100.
    EXPECT_EQ(format_timestamp(951782400123), "2000-02-29T00:00:00.123Z");
    EXPECT_EQ(format_timestamp(4102444799999), "2099-12-31T23:59:59.999Z");
}

TEST(NowMs, ReadsTheSystemClock) {
    std::uint64_t first = now_ms();
    EXPECT_GT(first, 1'600'000'000'000u);  // after 2020
    // Both reads can fall in the same millisecond, so equal is allowed.
    EXPECT_GE(now_ms(), first);
}

TEST(Timestamp, HasTheFixedShape) {
    std::string text = timestamp();
    ASSERT_EQ(text.size(), 24u);
    EXPECT_EQ(text[10], 'T');
    EXPECT_EQ(text.back(), 'Z');
}

}  // namespace
}  // namespace util
