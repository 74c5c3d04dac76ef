/*
 * Checks the script-event payload format from both ends: exact bytes, a round trip, the size
 * limits and a table of malformed inputs.
 */
#include "plugin/packages/lua/script_event.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Scripting {
namespace {

std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ScriptEvent, EncodesLengthsNamesAndJson) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(EncodeScriptEvent("shop", "buy", "[1,\"x\"]", kScriptEventOutLimit, out));
    // The literal is split after \x03 because the b of "buy" is a hex digit and would be read into
    // the escape.
    EXPECT_EQ(AsText(out), std::string("\x04shop\x03" "buy[1,\"x\"]"));
}

TEST(ScriptEvent, RoundTrips) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(EncodeScriptEvent("my-res", "a.b-c", "", kScriptEventOutLimit, out));
    // The stale text shows that an empty JSON part overwrites the output instead of leaving it
    // alone.
    std::string resource, event, json = "stale";
    ASSERT_TRUE(DecodeScriptEvent(AsText(out), kScriptEventInLimit, resource, event, json));
    EXPECT_EQ(resource, "my-res");
    EXPECT_EQ(event, "a.b-c");
    EXPECT_EQ(json, "");
}

TEST(ScriptEvent, EncodeRefusesBadPartsAndLeavesNothing) {
    // Starts with bytes in the buffer, so that a refusal has something to clear.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(EncodeScriptEvent("Shop", "buy", "[]", kScriptEventOutLimit, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(EncodeScriptEvent("shop", "", "[]", kScriptEventOutLimit, out));
    EXPECT_FALSE(EncodeScriptEvent("shop", "buy", "[\"\x01\"]", kScriptEventOutLimit, out));
    // 4 + 3 + 2 length bytes: exactly at the limit is fine, one more is not.
    const std::string json(kScriptEventOutLimit - 9, 'x');
    EXPECT_TRUE(EncodeScriptEvent("shop", "buy", json, kScriptEventOutLimit, out));
    EXPECT_EQ(out.size(), kScriptEventOutLimit);
    EXPECT_FALSE(EncodeScriptEvent("shop", "buy", json + "x", kScriptEventOutLimit, out));
}

struct DecodeCase {
    std::string bytes;
    bool accepted;
};

class ScriptEventDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(ScriptEventDecodeTest, AcceptsOnlyWellFormedPayloads) {
    std::string resource, event, json;
    EXPECT_EQ(DecodeScriptEvent(GetParam().bytes, kScriptEventInLimit, resource, event, json), GetParam().accepted);
}

// A valid four-byte head for resource "r" and event "e", filled up with spaces to the wanted size.
// `total` must be at least 4, or the subtraction wraps around.
std::string Payload(size_t total) {
    std::string bytes("\x01r\x01" "e", 4);
    return bytes + std::string(total - bytes.size(), ' ');
}

// The explicit lengths keep zero bytes inside the strings, where a plain literal would end at the
// first one. A length byte of 5 in a four-byte payload points past the end: the resource check
// needs 7 bytes, the event check 8.
INSTANTIATE_TEST_SUITE_P(Table, ScriptEventDecodeTest, testing::Values(
    DecodeCase{"", false},
    DecodeCase{std::string("\x01r\x01", 3), false},
    DecodeCase{std::string("\x01r\x01" "e", 4), true},
    DecodeCase{std::string("\x00r\x01" "e", 4), false},
    DecodeCase{std::string("\x05r\x01" "e", 4), false},
    DecodeCase{std::string("\x01r\x00" "e", 4), false},
    DecodeCase{std::string("\x01r\x05" "e", 4), false},
    DecodeCase{std::string("\x01R\x01" "e", 4), false},
    DecodeCase{std::string("\x01r\x01." "[]", 5), false},
    DecodeCase{std::string("\x01r\x01" "e[\x01]", 7), false},
    DecodeCase{Payload(kScriptEventInLimit), true},
    DecodeCase{Payload(kScriptEventInLimit + 1), false}));

}  // namespace
}  // namespace Vantorel::Scripting
