// Outside a server session the map screens are the game's own: no places taken, no marker kept
// off, no frame, no quest tracker hidden.
#include <string>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/world.h"
#include "tests/worldmap/worldmap_fixture.h"

namespace WorldMap {
namespace {

class InactiveMaps final : public ScriptFace::SuiteBundle {};

// Uses a bundle of its own instead of MapSuite. One bundle serves the whole suite, and each test
// starts from a forgotten state with a freshly spawned player.
class Inactive : public testing::Test {
protected:
    static void SetUpTestSuite() {
        bundle_ = new InactiveMaps();
        bundle_->Start("tests/worldmap/probes", false);
    }
    static void TearDownTestSuite() {
        // The bundle is stopped before it is deleted, and the pointer is cleared so that SetUp's
        // null check means something.
        bundle_->Stop();
        delete bundle_;
        bundle_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(bundle_, nullptr);
        bundle_->Forget();
        Engine::ClearWorldEntities();
        // Spawned only after the world was emptied, or the clearing would take the new player
        // along.
        player_ = Object(Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {0, 0, 0, 1}));
    }
    void TearDown() override {
        // Script errors fail the test here even when its own checks passed.
        EXPECT_EQ(bundle_->Errors(), "");
        Engine::ClearWorldEntities();
        player_ = {};
    }
    template <class Result, class... Values>
    Result Probe(const std::string& name, Values... values) {
        return bundle_->CallGlobal<Result>("Vantorel.Tests.WorldMap." + name, values...);
    }

    static inline InactiveMaps* bundle_ = nullptr;
    Object player_;
};

TEST_F(Inactive, ThePlacesLineIsNotTakenAndNoPinIsMade) {
    EXPECT_FALSE(Probe<bool>("TestPlaces", Engine::String("PLACES~1|police|police|0|0|0|Участок")));
    EXPECT_EQ(Probe<int32_t>("TestPinCount"), 0);
}

TEST_F(Inactive, TheGameKeepsItsMarkersItsMapAndItsQuestTracker) {
    // The only pin in this test is one the bundle did not make, so each list below must be exactly
    // its id. An empty list would mean that a filter kept it off.
    int32_t shop = Probe<int32_t>("TestForeignPin", Probe<int32_t>("TestVariant", Engine::String("ServicePointJunkVariant")), 1.0f, 2.0f,
                                  false);
    Object minimap = Probe<Object>("TestMinimap");
    EXPECT_EQ(Probe<Engine::String>("TestMinimapIds", minimap).c_str(), std::to_string(shop));
    EXPECT_EQ(Probe<Engine::String>("TestWorldMarkerIds").c_str(), std::to_string(shop));

    bundle_->CallGlobalVoid("Vantorel.Tests.WorldMap.TestOpenMap");
    ASSERT_TRUE(Probe<bool>("TestMapIsOpen"));
    Engine::BeginFrame(0.02);
    EXPECT_EQ(Probe<Engine::String>("TestMapControlled").c_str(), std::to_string(shop));
    Object root = Probe<Object>("TestMapRoot");
    auto* compound = dynamic_cast<Engine::InkCompoundWidget*>(root.Get());
    ASSERT_NE(compound, nullptr);
    // Looks at the root's direct children: none may be hidden, and none may be the bundle's frame.
    for (const auto& child : compound->children) {
        EXPECT_TRUE(child->visible) << Engine::NamePool::Text(child->name);
        EXPECT_NE(Engine::NamePool::Text(child->name), "vantorelMapFrame");
    }

    Object tracker = Engine::PlayerQuestTracker();
    ASSERT_TRUE(tracker);
    // Visibility is asked of the tracker's root widget, through the script methods.
    Object trackerRoot = bundle_->CallMethod<Object>(tracker, "GetRootWidget");
    EXPECT_TRUE(bundle_->CallMethod<bool>(trackerRoot, "IsVisible"));
}

}  // namespace
}  // namespace WorldMap
