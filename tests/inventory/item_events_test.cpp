// The stand-in game's scripted player events that give or take items.
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "tools/gamehost/player_events.h"

namespace Inventory {
namespace {

// One file path serves all cases: each round overwrites it, loads it, and checks either the
// refusal or the single event read back.
TEST(ItemEvent, AnItemEventNamesARecordAndAQuantityOtherThanZero) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "item_events.jsonl";
    // Compared as the end of the error, because the message carries more text before ":1:", the
    // number of the only line in the file.
    const char* const refusal = ":1: an item event is \"item\": a record name, \"qty\": a whole number other than 0";
    const struct {
        const char* text;
        int32_t qty;  // 0: refused
    } cases[] = {
        {R"({"at": 3, "item": "Ammo.Test_HandgunAmmo", "qty": -5})", -5},
        {R"({"at": 3, "item": "Ammo.Test_HandgunAmmo", "qty": 10})", 10},
        {R"({"at": 3, "item": "Ammo.Test_HandgunAmmo", "qty": 0})", 0},
        {R"({"at": 3, "item": "Ammo.Test_HandgunAmmo", "qty": 1.5})", 0},
        {R"({"at": 3, "item": "Ammo.Test_HandgunAmmo"})", 0},
        {R"({"at": 3, "item": 7, "qty": 1})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadPlayerEvents opens it. Its default mode truncates, so no earlier
        // case remains in the file.
        std::ofstream(path) << c.text << "\n";
        std::string error;
        auto events = GameHost::LoadPlayerEvents(path, error);
        ASSERT_EQ(events.has_value(), c.qty != 0) << error;
        // A refused case has no events, so it must leave the round before the code below
        // dereferences them.
        if (c.qty == 0) {
            EXPECT_TRUE(error.ends_with(refusal)) << error;
            continue;
        }
        ASSERT_EQ(events->size(), 1u);
        const auto* gain = std::get_if<GameHost::PlayerAction::ItemGain>(&(*events)[0].action);
        ASSERT_NE(gain, nullptr);
        EXPECT_EQ(gain->item, "Ammo.Test_HandgunAmmo");
        EXPECT_EQ(gain->qty, c.qty);
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace Inventory
