/*
 * Runs ParseOptionNumber over a table of texts with their expected values, then looks at the sign
 * bit of zero results separately.
 */
#include "plugin/core/base/option_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Vantorel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct NumberCase {
    std::string text;
    double expected;  // NaN: a NaN is expected
};

TEST(ParseOptionNumber, ReadsTheLongestNumberPrefix) {
    // The cases with 400 zeros show that digits and exponent are judged together: 10^400 with
    // "e-300" is 1e100 and fits a double, while "e-1000" makes it 10^-600, which reads as 0.
    const NumberCase cases[] = {
        {"1.5", 1.5},
        {"-2e1x", -20},
        {"0x10", 16},
        {"+.5", 0.5},
        {"abc", 0},
        {"", 0},
        {"inf", kInf},
        {"-Infinity", -kInf},
        {"INF", kInf},
        {"nan", NAN},
        {"NaN(abc)", NAN},
        {"1,5", 1},  // a comma is no decimal point, whatever the locale
        {"5e", 5},
        {"5e+", 5},
        {"\f\v 7", 7},
        {"+-1", 0},
        {"--1", 0},
        {"-", 0},
        {".", 0},
        {"0x", 0},
        {"0xg", 0},
        {"0x.8", 0.5},
        {"-0X1P-2", -0.25},
        {"0x1p", 1},
        {"1e999", kInf},
        {"-1e999", -kInf},
        {"1e-999", 0},
        {"0x1p99999", kInf},
        {"0x1p-99999", 0},
        {"1" + std::string(400, '0'), kInf},
        {"1" + std::string(400, '0') + "e-300", 1e100},
        {"0." + std::string(400, '0') + "1e400", 0.1},
        {"1" + std::string(400, '0') + "e-1000", 0},
        {"0." + std::string(400, '0') + "1", 0},
        {"1e-310", 1e-310},
    };
    for (const NumberCase& c : cases) {
        double value = ParseOptionNumber(c.text);
        // A NaN is unequal even to itself, so EXPECT_EQ would fail here. Messages cut the text at
        // 40 characters because some cases are over 400 long.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(value)) << c.text.substr(0, 40);
        } else {
            EXPECT_EQ(value, c.expected) << c.text.substr(0, 40);
        }
    }
}

// -0.0 == 0.0 holds, so the table above cannot tell a lost sign; signbit can.
TEST(ParseOptionNumber, ASignStaysOnTheNumber) {
    EXPECT_TRUE(std::signbit(ParseOptionNumber("-0")));
    EXPECT_TRUE(std::signbit(ParseOptionNumber("-1e-999")));
    EXPECT_FALSE(std::signbit(ParseOptionNumber("+0")));
}

}  // namespace
}  // namespace Vantorel
