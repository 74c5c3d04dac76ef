// A scene among the stand-in game's scripted player events: the tier it holds the player in and
// whether it may be fast-forwarded.
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "tools/gamehost/player_events.h"

namespace Characters {
namespace {

TEST(SceneEvent, ATierOfTheGamesRangeIsReadWithItsFastForward) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "scene_events.jsonl";
    const struct {
        const char* text;
        const char* refusal;  // null: the file loads
        int32_t tier;
        bool fastForward;
    } cases[] = {
        {"{\"at\": 3, \"scene\": {\"tier\": 3, \"fastForward\": true}}\n", nullptr, 3, true},
        {"{\"at\": 3, \"scene\": {\"tier\": 5}}\n", nullptr, 5, false},
        {"{\"at\": 3, \"scene\": {\"tier\": 0, \"fastForward\": false}}\n", nullptr, 0, false},
        {"{\"at\": 3, \"scene\": {\"tier\": 6}}\n", ":1: a scene's tier is 0 to 5", 0, false},
        {"{\"at\": 3, \"scene\": {\"tier\": -1}}\n", ":1: a scene's tier is 0 to 5", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path) << c.text;
        std::string error;
        auto events = GameHost::LoadPlayerEvents(path, error);
        ASSERT_EQ(events.has_value(), c.refusal == nullptr) << error;
        if (c.refusal) {
            EXPECT_TRUE(error.ends_with(c.refusal)) << error;
            continue;
        }
        ASSERT_EQ(events->size(), 1u);
        const auto* scene = std::get_if<GameHost::PlayerAction::Scene>(&(*events)[0].action);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->tier, c.tier);
        EXPECT_EQ(scene->fastForward, c.fastForward);
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace Characters
