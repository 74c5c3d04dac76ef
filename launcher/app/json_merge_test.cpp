#include "launcher/app/json_merge.h"

#include <gtest/gtest.h>

namespace util {
namespace {

Json merged(const char* base, const char* overlay) {
    Json base_value = Json::parse(base);
    return json_merge(&base_value, Json::parse(overlay));
}

TEST(JsonMerge, FollowsTheLayeringRules) {
    struct Case {
        const char* base;
        const char* overlay;
        const char* expected;
    } cases[] = {
        // objects merge key by key; a replaced key keeps its place, a new one is appended
        {R"({"a":1,"b":{"x":1,"y":2},"c":3})", R"({"b":{"y":9,"z":0},"d":4})",
         R"({"a":1,"b":{"x":1,"y":9,"z":0},"c":3,"d":4})"},
        // arrays and scalars replace whole
        {R"({"args":["a","b","c"]})", R"({"args":["x"]})", R"({"args":["x"]})"},
        {R"({"a":{"deep":1}})", R"({"a":null})", R"({"a":null})"},
        // an object over an array keys the array by index
        {R"(["CYBERPUNK","RP"])", R"({"1":"ER"})", R"({"0":"CYBERPUNK","1":"ER"})"},
        // an object over a string keys it by UTF-16 unit
        {R"("ab")", R"({"x":1})", R"({"0":"a","1":"b","x":1})"},
        {"\"\xD0\xB9\xF0\x9F\x98\x80\"", R"({})",
         "{\"0\":\"\xD0\xB9\",\"1\":\"\xEF\xBF\xBD\",\"2\":\"\xEF\xBF\xBD\"}"},
        // an object over a number, bool or null starts empty
        {"5", R"({"a":1})", R"({"a":1})"},
        {"null", R"({})", R"({})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(merged(c.base, c.overlay).dump(), c.expected) << c.base << " <- " << c.overlay;
    }
}

TEST(JsonMerge, WithoutABaseAnObjectOverlayIsCopied) {
    Json overlay = Json::parse(R"({"b":1,"a":{"c":2}})");
    EXPECT_EQ(json_merge(nullptr, overlay), overlay);
    EXPECT_EQ(json_merge(nullptr, Json(7)), Json(7));
}

}  // namespace
}  // namespace util
