// A world load among the stand-in game's scripted player events.
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "tools/gamehost/player_events.h"

namespace WorldMap {
namespace {

// Each row writes a file of one event and loads it. A world load carries no data, so the value
// must be exactly true: false and 1 are both refused.
TEST(WorldLoadEvent, OnlyATrueWorldLoadIsRead) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "world_load.jsonl";
    const struct {
        const char* text;
        const char* refusal;  // null: the file loads
    } cases[] = {
        {"{\"at\": 3, \"worldLoad\": true}\n", nullptr},
        {"{\"at\": 3, \"worldLoad\": false}\n", ":1: a world load is \"worldLoad\": true"},
        {"{\"at\": 3, \"worldLoad\": 1}\n", ":1: a world load is \"worldLoad\": true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load, and opening it cuts off the previous row's text.
        std::ofstream(path) << c.text;
        std::string error;
        auto events = GameHost::LoadPlayerEvents(path, error);
        ASSERT_EQ(events.has_value(), c.refusal == nullptr) << error;
        if (c.refusal) {
            // Only the end is compared, from the line number on, so whatever precedes it, such as
            // the file's path, is left open.
            EXPECT_TRUE(error.ends_with(c.refusal)) << error;
            continue;
        }
        ASSERT_EQ(events->size(), 1u);
        EXPECT_EQ((*events)[0].at, 3);
        EXPECT_TRUE(std::holds_alternative<GameHost::PlayerAction::WorldLoad>((*events)[0].action));
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace WorldMap
