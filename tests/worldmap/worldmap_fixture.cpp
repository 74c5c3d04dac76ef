/*
 * Gives the map tests one loaded script bundle per suite and a fresh world with a new local player
 * per test. The bundle outlives the single test, so whatever the scripts remember would leak into
 * the next one. SetUp and TearDown therefore both run TestForgetMaps, and both clear the world's
 * entities. The remaining helpers advance frames, filter the log calls the bundle recorded and
 * search widget trees.
 */
#include "tests/worldmap/worldmap_fixture.h"

#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/world.h"
#include "tests/scriptface/ink_tree.h"

namespace WorldMap {
namespace {

constexpr Engine::EntityID kPlayer{0x7};

}  // namespace

void MapSuite::SetUpTestSuite() {
    bundle_ = new LoadedMaps();
    bundle_->Start();
}

void MapSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void MapSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    Engine::ClearWorldEntities();
    player_ = Object(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}));
    Run("TestForgetMaps");
    Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
    Bundle().Forget();
    // Set a second time so that the page counts as unfocused whatever Forget has cleared.
    Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
}

void MapSuite::TearDown() {
    // Read before the cleanup below, so an error reported here comes from the test or its setup.
    EXPECT_EQ(Bundle().Errors(), "");
    Run("TestForgetMaps");
    Engine::ClearWorldEntities();
    player_ = {};
}

void MapSuite::Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) Engine::BeginFrame(dt);
}

std::vector<std::string> MapSuite::Logs(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const nlohmann::json& line : Bundle().FirstArguments("NetworkGameSystem.Log")) {
        if (line.get<std::string>().starts_with(prefix)) lines.push_back(line.get<std::string>());
    }
    return lines;
}

std::vector<std::string> MapSuite::VisibleTexts(const Object& widget) {
    return ScriptFace::VisibleTexts(dynamic_cast<const Engine::InkWidget*>(widget.Get()));
}

Object MapSuite::FindVisible(const Object& widget, const std::string& name) {
    return Object(ScriptFace::FindWidget(dynamic_cast<Engine::InkWidget*>(widget.Get()), name, true));
}

Object MapSuite::Find(const Object& widget, const std::string& name) {
    return Object(ScriptFace::FindWidget(dynamic_cast<Engine::InkWidget*>(widget.Get()), name, false));
}

}  // namespace WorldMap
