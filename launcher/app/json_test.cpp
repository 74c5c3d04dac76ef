/*
 * Checks parse_json on three sides: the order of keys, the refusal of malformed text with a
 * non-empty description, and the exact edge of the nesting limit.
 */
#include "launcher/app/json.h"

#include <string>

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(ParseJson, KeepsKeyOrderAndLetsALaterDuplicateReplaceInPlace) {
    auto parsed = parse_json(R"({"z": 1, "a": 2, "z": 3})");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed.value().dump(), R"({"z":3,"a":2})");
}

TEST(ParseJson, RefusesBrokenTextWithTheReadersDescription) {
    // In order: text after the value, no value, an unclosed object, a trailing comma, a byte-order
    // mark, and a byte that is not valid UTF-8.
    const char* broken[] = {"{\"a\": 1}x", "", "{", "[1,]", "\xEF\xBB\xBF{}", "\"\xFF\""};
    for (const char* text : broken) {
        auto parsed = parse_json(text);
        EXPECT_FALSE(parsed) << text;
        EXPECT_FALSE(parsed.error().empty());
    }
}

TEST(ParseJson, RefusesNestingBeyondTheLimitButTakesItUpToTheLimit) {
    std::string deep_enough = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(parse_json(deep_enough));
    std::string too_deep(100000, '[');
    EXPECT_FALSE(parse_json(too_deep));
    // The 100000 brackets above are also unclosed; this balanced text of 129 levels can fail only
    // on depth.
    std::string one_too_deep =
        std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    EXPECT_FALSE(parse_json(one_too_deep));
}

}  // namespace
}  // namespace util
