// The engine's frames drive the map screens as the game's do: the open world map introduces each
// new pin's controller once and updates every controller each frame, and the HUD's minimap and
// world markers follow the pins each frame, with the bundle's filters over all of them.
#include <string>

#include "platform/engine/player_hud.h"
#include "platform/engine/world_load.h"
#include "tests/worldmap/worldmap_fixture.h"

namespace WorldMap {
namespace {

// Pins are made by probes and time passes only through Frames, so each test controls exactly how
// many updates a controller has had.
class MapFrames : public MapSuite {
protected:
    int32_t OwnPin(float x, float y) {
        return Probe<int32_t>("TestPin", Engine::String("Mappins.DefaultStaticMappin"), Variant("ServicePointBarVariant"), x, y, 0.0f,
                              false);
    }
    // A pin the bundle does not own. The tests use it to see that the filters keep the game's
    // quest marker off.
    int32_t GameQuestPin() { return Probe<int32_t>("TestForeignPin", Variant("DefaultQuestVariant"), 5.0f, 5.0f, false); }
    int32_t Variant(const char* name) { return Probe<int32_t>("TestVariant", Engine::String(name)); }
    Object Controller(int32_t pin) { return Probe<Object>("TestMapController", pin); }
    // Two numbers, "introductions updates": "1 3" is a controller introduced once and updated
    // three times.
    std::string Counts(const Object& controller) { return Text("TestControllerCounts", controller); }
    std::string MinimapIds() { return Text("TestMinimapIds", Engine::PlayerMinimap()); }
    std::string MarkerIds() { return Text("TestMarkerIdsOf", Engine::PlayerWorldMarkers()); }
};

TEST_F(MapFrames, TheOpenMapIntroducesEachNewPinOnceAndUpdatesEveryControllerEachFrame) {
    int32_t first = OwnPin(10, 10);
    Run("TestOpenMap");
    ASSERT_TRUE(Probe<bool>("TestMapIsOpen"));
    EXPECT_FALSE(Controller(first)) << "no controller before the map's first frame";

    Frames(3, 0.02);
    Object early = Controller(first);
    ASSERT_TRUE(early);
    // Three frames give three updates, so the frame that introduces a controller also updates it.
    EXPECT_EQ(Counts(early), "1 3");

    int32_t second = OwnPin(20, 20);
    Frames(2, 0.02);
    Object late = Controller(second);
    ASSERT_TRUE(late);
    EXPECT_EQ(Counts(late), "1 2");
    // Three updates from before and two from the frames since. A second introduction would have
    // changed the first number.
    EXPECT_EQ(Counts(early), "1 5") << "the first controller stays and is not introduced again";

    Run("TestUnpin", first);
    Frames(1, 0.02);
    EXPECT_FALSE(Controller(first)) << "a pin that is gone loses its controller";
    EXPECT_EQ(Counts(late), "1 3");

    Run("TestCloseMap");
    Frames(3, 0.02);
    // The test still holds the controller, so its counts can be read after the map is closed.
    EXPECT_EQ(Counts(late), "1 3") << "a closed map updates nothing";
}

TEST_F(MapFrames, AStyleGivenWhileTheMapIsOpenReachesTheControllersIconAtTheNextFrame) {
    int32_t ours = OwnPin(10, 10);
    Run("TestOpenMap");
    Frames(2, 0.02);
    Object controller = Controller(ours);
    ASSERT_TRUE(controller);
    EXPECT_EQ(Text("TestControllerIcon", controller), "255,255,255 1.00");

    // Colour and size are set separately, and both must reach the controller that already exists:
    // the same object is asked again below, not looked up anew.
    Run("TestSetColor", ours, Engine::String("255,0,0"));
    Run("TestSetSmall", ours);
    Frames(1, 0.02);
    EXPECT_EQ(Text("TestControllerIcon", controller), "255,0,0 0.35") << "the controller that kept the pin's record sees the change";

    int32_t later = OwnPin(20, 20);
    // Here the style is given before the pin has a controller, so it has to be read when the
    // controller is introduced. Only the colour is set, and the scale stays 1.00.
    Run("TestSetColor", later, Engine::String("0,0,255"));
    Frames(1, 0.02);
    Object laterController = Controller(later);
    ASSERT_TRUE(laterController);
    EXPECT_EQ(Text("TestControllerIcon", laterController), "0,0,255 1.00");
}

TEST_F(MapFrames, TheHudsMinimapAndWorldMarkersFollowThePinsEachFrame) {
    // Both HUD parts must exist, or the empty lists below would prove nothing.
    ASSERT_TRUE(Engine::PlayerMinimap());
    ASSERT_TRUE(Engine::PlayerWorldMarkers());
    int32_t ours = OwnPin(10, 10);
    GameQuestPin();
    EXPECT_EQ(MinimapIds(), "") << "nothing drawn before a frame";

    Frames(1, 0.02);
    EXPECT_EQ(MinimapIds(), std::to_string(ours)) << "the game's quest marker is kept off";
    EXPECT_EQ(MarkerIds(), std::to_string(ours));

    Run("TestSetSmall", ours);
    Frames(1, 0.02);
    EXPECT_EQ(Text("TestMinimapIcon", Engine::PlayerMinimap(), ours), "255,255,255 0.35") << "the pin style on the frame's update";

    Run("TestUnpin", ours);
    Frames(1, 0.02);
    EXPECT_EQ(MinimapIds(), "");
    EXPECT_EQ(MarkerIds(), "");
}

// As the game spawns a pin's widget once, the minimap keeps each pin's controller from frame to
// frame and makes it anew only once the pin's data changed.
TEST_F(MapFrames, TheMinimapKeepsEachPinsControllerUntilThePinChanges) {
    int32_t first = OwnPin(10, 10);
    Frames(3, 0.02);
    // Counts the updates of the pin's present controller. A controller made anew starts again at
    // 1, and that is how the checks below tell a kept one from a replaced one.
    auto updates = [this](int32_t pin) { return Probe<int32_t>("TestMinimapUpdates", Engine::PlayerMinimap(), pin); };
    EXPECT_EQ(updates(first), 3);
    int32_t second = OwnPin(20, 20);
    Frames(1, 0.02);
    EXPECT_EQ(updates(first), 4) << "a new pin leaves the others' controllers";
    EXPECT_EQ(updates(second), 1);
    // Tracking changes the data of the first pin alone, so its count falls from 4 to 1 while the
    // second pin's goes on from 1 to 2.
    Run("TestTrack", first);
    Frames(1, 0.02);
    EXPECT_EQ(updates(first), 1) << "the tracked pin is drawn anew";
    EXPECT_EQ(updates(second), 2) << "the other pin keeps its controller";
}

TEST_F(MapFrames, AWorldLoadEmptiesTheOpenMapAndTheMinimapAtTheNextFrame) {
    int32_t ours = OwnPin(10, 10);
    Run("TestOpenMap");
    Frames(1, 0.02);
    // Both lists are seen filled first, so that the empty ones after the load are a real change.
    ASSERT_EQ(Text("TestMapControlled"), std::to_string(ours));
    ASSERT_EQ(MinimapIds(), std::to_string(ours));

    Engine::LoadWorld();
    Frames(1, 0.02);
    EXPECT_EQ(Text("TestMapControlled"), "");
    EXPECT_EQ(MinimapIds(), "");
    EXPECT_EQ(MarkerIds(), "");
}

}  // namespace
}  // namespace WorldMap
