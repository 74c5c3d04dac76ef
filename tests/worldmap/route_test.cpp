// Routing through the world map: to a place, to a point pin with its retries and its wait, and
// dropping or resetting the route.
#include <string>

#include "tests/worldmap/worldmap_fixture.h"

namespace WorldMap {
namespace {

// Tests of the route through the map. Place 1 and place 2 stand for routes to a place, and
// PointPin makes pins that belong to no place.
class Routes : public MapSuite {
protected:
    void SetUp() override {
        // The base has to run first: it clears the maps, and the places sent below must outlast
        // that.
        MapSuite::SetUp();
        ASSERT_TRUE(Places("PLACES~1|police|police|100|200|10|Участок на Джапантауне~2|bar||-50|0|0|Бар"));
    }
    bool MapOpen() { return Probe<bool>("TestMapIsOpen"); }
    std::string Tracked() { return Text("TestTracked"); }
    std::string PlacePin(int32_t id) { return std::to_string(Probe<int32_t>("TestPinOfPlace", id)); }
    // The last argument is the always flag, so these pins are not exempt from the map's filters.
    int32_t PointPin(float x, float y, float z) {
        return Probe<int32_t>("TestPin", Engine::String("Mappins.DefaultStaticMappin"), Probe<int32_t>("TestVariant", Engine::String("DefaultInteractionVariant")),
                              x, y, z, false);
    }
};

TEST_F(Routes, ARouteToAPlaceOpensTheMapOnItTracksItsPinAndClosesTheMap) {
    Run("TestRoute", 1);
    // Four frames make 0.4 s, short of the half second. The single frame of 0.15 s then brings the
    // clock to 0.55 s, and the map is caught open before the next frame tracks the pin and closes
    // it.
    Frames(4, 0.1);
    EXPECT_FALSE(MapOpen()) << "half a second later";
    Engine::BeginFrame(0.15);
    ASSERT_TRUE(MapOpen());
    EXPECT_EQ(Text("TestMapCentre"), "100.0,200.0,10.0");
    Frames(1, 0.02);
    EXPECT_EQ(Tracked(), PlacePin(1));
    EXPECT_FALSE(MapOpen()) << "the map closes itself";
    EXPECT_THAT(Logs("route to "), testing::ElementsAre("route to Участок на Джапантауне"));
    EXPECT_TRUE(Probe<bool>("TestHasRoute"));
}

TEST_F(Routes, TrackingUntracksTheCustomPositionAndPlaysThePinSound) {
    // The custom position is set while the map is open, so the route has something to untrack.
    Run("TestOpenMap");
    Run("TestSetCustomPosition", 5.0f, 5.0f);
    Run("TestRoute", 2);
    Frames(6, 0.1);
    EXPECT_FALSE(Probe<bool>("TestCustomPositionTracked"));
    EXPECT_EQ(Tracked(), PlacePin(2));
    EXPECT_EQ(Text("TestMapSounds"), "MapPin OnEnable");
}

TEST_F(Routes, ResetRouteUntracks) {
    Run("TestTrack", Probe<int32_t>("TestPinOfPlace", 1));
    ASSERT_TRUE(Probe<bool>("TestHasRoute"));
    Run("TestResetRoute");
    EXPECT_FALSE(Probe<bool>("TestHasRoute"));
    EXPECT_EQ(Tracked(), "none");
}

TEST_F(Routes, ARouteToAPointPinTracksItOnceItsControllerIsMade) {
    int32_t pin = PointPin(300, 400, 20);
    // The route's height is 21 although the pin stands at 20: the point to centre on is passed
    // apart from the pin.
    Run("TestRoutePin", pin, 300.0f, 400.0f, 21.0f);
    Frames(6, 0.1);
    EXPECT_EQ(Tracked(), std::to_string(pin));
    EXPECT_FALSE(MapOpen());
    // A "route: " line is logged when the wait for a controller runs out, so none may appear here.
    EXPECT_TRUE(Logs("route: ").empty());
}

TEST_F(Routes, APointRouteWaitsForAFocusedPageOrALivingPlayerAtMostSixtyTimes) {
    struct Case {
        const char* name;
        int focusedSeconds;  // the page keeps the focus this long
        bool opens;
    };
    // The wait is tried about once a second and sixty times at most, so a page that lets go after
    // 60 s still gets its route and one that holds on for 62 s does not.
    const Case cases[] = {
        {"free at once", 0, true},
        {"free after 30 s", 30, true},
        {"free after 60 s", 60, true},
        {"free after 62 s", 62, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the map and the route of the previous row, whose tracked pin would otherwise
        // carry over.
        Run("TestForgetMaps");
        int32_t pin = PointPin(300, 400, 20);
        Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(c.focusedSeconds > 0));
        Run("TestRoutePin", pin, 300.0f, 400.0f, 21.0f);
        // Ten frames of 0.1 s make each second of focus. The first row runs no frames here.
        Frames(c.focusedSeconds * 10, 0.1);
        EXPECT_FALSE(MapOpen());
        Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
        // 1.1 s is long enough for the next try to fall due and for the map to open, track and
        // close.
        Frames(11, 0.1);
        EXPECT_EQ(Tracked() == std::to_string(pin), c.opens);
    }
}

TEST_F(Routes, APointRouteWaitsForAPlayerWhoIsThere) {
    int32_t pin = PointPin(300, 400, 20);
    // The page is not focused in this test, so the absent player alone holds the route back for
    // the two seconds below.
    Engine::ClearWorldEntities();
    player_ = {};
    Run("TestRoutePin", pin, 300.0f, 400.0f, 21.0f);
    Frames(20, 0.1);
    EXPECT_FALSE(MapOpen());
    player_ = Object(Engine::SpawnLocalPlayer(Engine::EntityID{0x9}, {0, 0, 0, 1}));
    Frames(11, 0.1);
    EXPECT_EQ(Tracked(), std::to_string(pin));
}

TEST_F(Routes, WithoutAControllerWithinFiveSecondsTheMapClosesAndTheWaitIsLogged) {
    // A pin the map never makes a controller for: the mappin system lost it.
    int32_t pin = PointPin(300, 400, 20);
    Run("TestUnpin", pin);
    Run("TestRoutePin", pin, 300.0f, 400.0f, 21.0f);
    Frames(6, 0.1);
    ASSERT_TRUE(MapOpen());
    EXPECT_EQ(Text("TestMapCentre"), "300.0,400.0,21.0");
    // The map opened at about 0.5 s, so its five seconds end at about 5.5 s. These frames stop at
    // 5.4 s, with the map still open, and the next three reach 5.7 s.
    Frames(48, 0.1);
    EXPECT_TRUE(MapOpen());
    Frames(3, 0.1);
    EXPECT_FALSE(MapOpen());
    EXPECT_THAT(Logs("route: "), testing::ElementsAre("route: no controller of pin " + std::to_string(pin) + " within 5 s"));
}

TEST_F(Routes, DropPinRouteForgetsAWaitingPinAndUntracksATrackedOne) {
    int32_t waiting = PointPin(300, 400, 20);
    Run("TestRoutePin", waiting, 300.0f, 400.0f, 21.0f);
    Run("TestDropPinRoute", waiting);
    // One second is well past the half-second delay, so a route that had not been forgotten would
    // have opened the map by now.
    Frames(10, 0.1);
    EXPECT_FALSE(MapOpen());
    EXPECT_EQ(Tracked(), "none");

    int32_t tracked = PointPin(10, 10, 0);
    Run("TestTrack", tracked);
    // The pin dropped here is not the tracked one, so the ids must be compared before anything is
    // untracked.
    Run("TestDropPinRoute", waiting);
    EXPECT_EQ(Tracked(), std::to_string(tracked)) << "another pin's route stays";
    Run("TestDropPinRoute", tracked);
    EXPECT_EQ(Tracked(), "none");
}

}  // namespace
}  // namespace WorldMap
