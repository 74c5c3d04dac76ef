/*
 * Pins down the accessors at their edges: which values count as false, when text comes without
 * quotes, and which mismatches along a path give an empty string.
 */
#include "launcher/app/json_values.h"

#include <cmath>

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(JsonTruthy, FalseOnlyForNullFalseZeroNanAndEmptyText) {
    // 0 and 0u are stored as different number kinds, so each reaches its own branch of
    // json_truthy; -0.0 and NaN both go through the floating-point one.
    const Json falsy[] = {nullptr, false, 0, 0u, 0.0, -0.0, std::nan(""), ""};
    for (const auto& value : falsy) {
        EXPECT_FALSE(json_truthy(value)) << value.dump();
    }
    const Json truthy[] = {true, 1, -1, 0.5, "0", " ", Json::array(), Json::object()};
    for (const auto& value : truthy) {
        EXPECT_TRUE(json_truthy(value)) << value.dump();
    }
}

TEST(JsonToText, StringsBareEverythingElseAsCompactJson) {
    // A bare nullptr selects the pointer overload, while Json(nullptr) below goes through the
    // reference one; both must read the same.
    EXPECT_EQ(json_to_text(nullptr), "null");
    EXPECT_EQ(json_to_text(Json(nullptr)), "null");
    EXPECT_EQ(json_to_text(Json(1337)), "1337");
    EXPECT_EQ(json_to_text(Json("1.2.3.4")), "1.2.3.4");
    EXPECT_EQ(json_to_text(Json(true)), "true");
    EXPECT_EQ(json_to_text(Json::parse(R"([1, "a"])")), R"([1,"a"])");
}

TEST(JsonStringAt, FollowsObjectsAndGivesEmptyOnAnyMismatch) {
    Json value = Json::parse(R"({"a": {"b": {"c": "found", "n": 5}}, "list": ["x"]})");
    EXPECT_EQ(json_string_at(value, {"a", "b", "c"}), "found");
    EXPECT_EQ(json_string_at(value, {"a", "b", "n"}), "");
    EXPECT_EQ(json_string_at(value, {"a", "missing", "c"}), "");
    // A key is never taken as an array index, so "0" finds nothing in the list.
    EXPECT_EQ(json_string_at(value, {"list", "0"}), "");
    EXPECT_EQ(json_string_at(Json("top"), {}), "top");
    EXPECT_EQ(json_string_at(Json(nullptr), {"a"}), "");
}

}  // namespace
}  // namespace util
