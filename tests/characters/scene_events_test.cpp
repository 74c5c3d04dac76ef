// A scene among the stand-in game's scripted player events: the tier it holds the player in and
// whether it may be fast-forwarded.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "tools/gamehost/player_events.h"

namespace Characters {
namespace {

// The scene of a one-line events file; none with `error` when the file is refused or holds
// something else.
std::optional<GameHost::PlayerAction::Scene> ReadScene(const std::string& line, std::string& error) {
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "scene_events.jsonl";
    std::ofstream(path) << line << "\n";
    auto events = GameHost::LoadPlayerEvents(path, error);
    std::filesystem::remove(path);
    if (!events || events->size() != 1) return std::nullopt;
    const auto* scene = std::get_if<GameHost::PlayerAction::Scene>(&events->front().action);
    return scene ? std::optional(*scene) : std::nullopt;
}

TEST(SceneEvent, ATierOfTheGamesRangeIsReadWithItsFastForward) {
    const struct {
        const char* line;
        int32_t tier;
        bool fastForward;
    } cases[] = {
        {R"({"at": 3, "scene": {"tier": 3, "fastForward": true}})", 3, true},
        {R"({"at": 3, "scene": {"tier": 5}})", 5, false},
        {R"({"at": 3, "scene": {"tier": 0, "fastForward": false}})", 0, false},
    };
    for (const auto& c : cases) {
        std::string error;
        std::optional<GameHost::PlayerAction::Scene> scene = ReadScene(c.line, error);
        ASSERT_TRUE(scene) << c.line << ": " << error;
        EXPECT_EQ(scene->tier, c.tier) << c.line;
        EXPECT_EQ(scene->fastForward, c.fastForward) << c.line;
    }
}

TEST(SceneEvent, ATierOutsideTheGamesRangeRefusesTheFile) {
    for (const char* line : {R"({"at": 3, "scene": {"tier": 6}})", R"({"at": 3, "scene": {"tier": -1}})"}) {
        std::string error;
        EXPECT_FALSE(ReadScene(line, error)) << line;
        EXPECT_TRUE(error.ends_with(":1: a scene's tier is 0 to 5")) << error;
    }
}

}  // namespace
}  // namespace Characters
