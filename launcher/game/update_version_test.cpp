/*
 * Pins down how version text becomes numbers, which of two versions counts as newer, and how the
 * manifest's version and the setup's file name are made. The number and comparison tests run over
 * tables and print the input of a failing row.
 */
#include "launcher/game/update_version.h"

#include <gtest/gtest.h>

#include <cmath>

namespace update {
namespace {

TEST(UpdateVersion, PartsReadAsNumbers) {
    struct Case {
        std::optional<std::string> part;
        double value;
    };
    // "0x1ffffffffffffffff" needs 65 bits and overflows to 0, while sixteen "f" digits still fit
    // and round to 2^64 as a double, just as the expected literal does.
    const Case cases[] = {
        {std::nullopt, 0},     {"", 0},          {"  ", 0},          {"74", 74},       {" 74 ", 74},
        {"074", 74},           {"74-beta", 0},   {"1e2", 100},       {"+5", 5},        {"+-5", 0},
        {"-3", -3},            {"2.5", 2.5},     {"nan", 0},         {"0x1", 1},       {"0X1f", 31},
        {"0x+10", 16},         {"0x", 0},        {"0xg", 0},         {"0x-1", 0},      {"0x1ffffffffffffffff", 0},
        {"0xffffffffffffffff", 18446744073709551615.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_version_part(c.part), c.value) << c.part.value_or("<none>");
    }
    EXPECT_TRUE(std::isinf(parse_version_part("inf")));
}

TEST(UpdateVersion, RemoteAgainstLocal) {
    struct Case {
        const char* remote;
        bool newer;
    };
    // The local side is 1.0.74. "1.0.75-rc/1" is not newer, as its third part "75-rc/1" reads as 0
    // and 0 < 74; "vv1.0.75" keeps one "v", so its first part is 0 against 1.
    const Case cases[] = {
        {"v1.0.75", true},  {"1.0.75", true},      {"1.0.74", false},      {"1.1", true},
        {"1.0.074", false}, {"1.0.74-beta", false}, {"0x1.0.0", false},    {"1.0.73", false},
        {"2", true},        {"1.0.74.9", false},    {"vv1.0.75", false},   {"1.0.75-rc/1", false},
        {"undefined", false}, {"null", false},      {"1.0.inf", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_newer_version(c.remote, "1.0.74"), c.newer) << c.remote;
    }
}

TEST(UpdateVersion, VersionTextOfTheManifest) {
    EXPECT_EQ(version_or_undefined(util::Json::parse(R"({"version":"v1.0.75"})")), "v1.0.75");
    EXPECT_EQ(version_or_undefined(util::Json::parse(R"({"version":null})")), "null");
    EXPECT_EQ(version_or_undefined(util::Json::parse(R"({"version":2})")), "2");
    EXPECT_EQ(version_or_undefined(util::Json::parse(R"({})")), "undefined");
    EXPECT_EQ(version_or_undefined(util::Json::parse(R"([1])")), "undefined");
}

TEST(UpdateVersion, SetupFileNameKeepsOnlySafeCharacters) {
    EXPECT_EQ(setup_file_name("1.0.75-rc/1"), "VantorelVovezazidER-Setup-1.0.75rc1.exe");
    EXPECT_EQ(setup_file_name("v1.0.75"), "VantorelVovezazidER-Setup-v1.0.75.exe");
    EXPECT_EQ(setup_file_name("..\\..\\evil 1_2"), "VantorelVovezazidER-Setup-....evil1_2.exe");
    // In UTF-8 a Cyrillic letter is two bytes above 0x7F, and neither falls in the ASCII ranges
    // that are kept.
    EXPECT_EQ(setup_file_name("версия1"), "VantorelVovezazidER-Setup-1.exe");
}

}  // namespace
}  // namespace update
