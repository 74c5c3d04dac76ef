// The server's places: the records of the "PLACES" line, their pins with the game's icons, the
// zone borders and the point-in-zone rule, and their pins coming back after a world load.
#include <string>
#include <vector>

#include "platform/engine/world_load.h"
#include "tests/worldmap/worldmap_fixture.h"

namespace WorldMap {
namespace {

using testing::ElementsAre;

// The probes answer with fields joined by bars. Place gives "none" for an id that was not
// registered, and PlacePin gives "missing" when the place has no pin in the registry.
class PlaceLines : public MapSuite {
protected:
    std::string Place(int32_t id) { return Text("TestPlace", id); }
    std::string PlacePin(int32_t id) { return Text("TestPlacePin", id); }
    int32_t Variant(const std::string& key) { return Probe<int32_t>("TestVariantOf", Engine::String(key)); }
    int32_t PinCount() { return Probe<int32_t>("TestPinCount"); }
};

TEST_F(PlaceLines, RecordsOfSevenElevenAndTwelveFieldsBecomePlacesAndShorterOnesAreSkipped) {
    // Record 2 has a colour, a zone and a radius but stops at 11 fields, so it stays a plain pin.
    // Record 3 has the twelfth, and its three corners are counted in the expected text. The
    // closing bar of record 4 makes an empty seventh field, which record 5 lacks.
    ASSERT_TRUE(Places("PLACES"
                       "~1|police|police|10|20|30|Участок"
                       "~2|bar||1.5|-2|3|Бар «Угол»|255,0,0|zone|x|40"
                       "~3|gas|gas|5|6|7|Заправка|10,20,30|zone|restricted|50|0:0;100:0;100:100"
                       "~4|shop|shop|1|2|3|"
                       "~5|shop|shop|1|2|3"));
    EXPECT_EQ(Place(1), "police|police|Участок|10.0,20.0,30.0||pin||0.0|0|0");
    EXPECT_EQ(Place(2), "bar|bar|Бар «Угол»|1.5,-2.0,3.0||pin||0.0|0|0") << "11 fields: no editor fields";
    EXPECT_EQ(Place(3), "gas|gas|Заправка|5.0,6.0,7.0|10,20,30|zone|restricted|50.0|3|14");
    EXPECT_EQ(Place(4), "shop|shop||1.0,2.0,3.0||pin||0.0|0|0") << "an empty name is still 7 fields";
    EXPECT_EQ(Place(5), "none") << "6 fields";
    // The received count includes the skipped record, so 5 against 4 shows that one was dropped.
    EXPECT_THAT(Logs("places: "), ElementsAre("places: received 5, registered 4"));
}

TEST_F(PlaceLines, AnEmptyIconFallsBackToTheCategoryAndPicksItsPinVariant) {
    // Record 7 has no icon, record 8 an icon that differs from its category, and record 9 an icon
    // that no variant is known for.
    ASSERT_TRUE(Places("PLACES~7|bar||3|4|5|Бар~8|shop|guns|0|0|0|Оружейная~9|nothing|weird|0|0|0|Х"));
    EXPECT_EQ(Place(7).substr(0, 8), "bar|bar|");
    // The pin's text begins with its variant number, so the part before the first bar is compared.
    EXPECT_EQ(PlacePin(7).substr(0, PlacePin(7).find('|')), std::to_string(Variant("bar")));
    EXPECT_EQ(PlacePin(8).substr(0, PlacePin(8).find('|')), std::to_string(Variant("guns")))
        << "the icon, not the category, picks the variant";
    EXPECT_EQ(PlacePin(9).substr(0, PlacePin(9).find('|')), std::to_string(Variant("no such key")));
    // The comparisons above would also pass if every key fell back to one variant. These two rule
    // that out.
    EXPECT_NE(Variant("bar"), Variant("guns"));
    EXPECT_NE(Variant("bar"), Variant("no such key"));
}

TEST_F(PlaceLines, APlacePinStandsAMetreAboveThePlaceHiddenBehindWallsAndActive) {
    ASSERT_TRUE(Places("PLACES~1|police|police|10|20|30|Участок"));
    // The height is 30 + 1 = 31, while the place itself keeps 30.
    EXPECT_EQ(PlacePin(1), std::to_string(Variant("police")) + "|10.0,20.0,31.0|no walls|active|Mappins.DefaultStaticMappin");
    std::vector<std::string> pins = Logs("[map] pin ");
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0], "[map] pin " + std::to_string(Probe<int32_t>("TestPinOfPlace", 1)) + " variant " +
                           std::to_string(Variant("police")) + " at 10.0 20.0 31.0 exists=true");
}

TEST_F(PlaceLines, ANewListRemovesEveryPinOfTheLastOneBordersIncluded) {
    ASSERT_TRUE(Places("PLACES~1|police|police|0|0|0|А~2|gas|gas|0|0|0|Б|1,1,1|zone|x|50|"));
    // Two pins for the places and twelve for the border. The closing bar of record 2 gives an
    // empty list of corners, so its border is drawn from the radius of 50.
    EXPECT_EQ(PinCount(), 2 + 12);
    ASSERT_TRUE(Places("PLACES~3|bar|bar|0|0|0|В"));
    EXPECT_EQ(PinCount(), 1);
    EXPECT_EQ(Place(1), "none");
    EXPECT_EQ(PlacePin(3).substr(0, PlacePin(3).find('|')), std::to_string(Variant("bar")));
}

TEST_F(PlaceLines, OnlyAPlacesLineIsTaken) {
    EXPECT_FALSE(Places("PLACE~1|police|police|0|0|0|А"));
    EXPECT_FALSE(Places("INV|1"));
    EXPECT_EQ(Probe<int32_t>("TestPlaceCount"), 0);
    EXPECT_TRUE(Logs("places: ").empty());
}

TEST_F(PlaceLines, ARecordWhosePositionIsNoFiniteNumberIsSkipped) {
    // Each of the three coordinates gets one bad value in turn, so a check that covered only some
    // of the axes would let a record through.
    ASSERT_TRUE(Places("PLACES~1|police|police|nan|0|0|А~2|police|police|0|inf|0|Б~3|police|police|0|0|-inf|В"
                       "~4|police|police|1|2|3|Г"));
    EXPECT_EQ(Place(1), "none");
    EXPECT_EQ(Place(2), "none");
    EXPECT_EQ(Place(3), "none");
    EXPECT_NE(Place(4), "none");
    EXPECT_THAT(Logs("places: "), ElementsAre("places: received 4, registered 1"));
}

TEST_F(PlaceLines, ALineReceivedBeforeAWorldLoadShowsItsPinsOnceThePlayerAttached) {
    ASSERT_TRUE(Places("PLACES~1|police|police|10|20|30|Участок"));
    Engine::LoadWorld();
    EXPECT_EQ(PlacePin(1), "missing") << "the load drops every pin, as the game's does";
    // No frame runs between the load and this spawn, so the pin can only come back through the
    // attach itself and not through a timer.
    player_ = Object(Engine::SpawnLocalPlayer(Engine::EntityID{0x8}, {0, 0, 0, 1}));
    EXPECT_EQ(PlacePin(1), std::to_string(Variant("police")) + "|10.0,20.0,31.0|no walls|active|Mappins.DefaultStaticMappin");
    EXPECT_THAT(Logs("places: pin of "), ElementsAre("places: pin of 1 registered again"));
}

TEST_F(PlaceLines, PinsLostLaterComeBackThreeSecondsAfterTheAttachAndFiveAfterAList) {
    // The player attached as the test began.
    ASSERT_TRUE(Places("PLACES~1|police|police|10|20|30|Участок"));
    Engine::LoadWorld();
    // The attach and the list both fall at about 0 s. 29 frames of 0.1 s reach 2.9 s, and two more
    // pass the 3 s mark.
    Frames(29, 0.1);
    EXPECT_EQ(PlacePin(1), "missing");
    Frames(2, 0.1);
    EXPECT_NE(PlacePin(1), "missing") << "3 s after the attach";

    Engine::LoadWorld();
    // The clock stands at 3.1 s, so 17 frames reach 4.8 s and three more pass 5 s. No player is
    // spawned after either load, which leaves the attach time as it was.
    Frames(17, 0.1);
    EXPECT_EQ(PlacePin(1), "missing");
    Frames(3, 0.1);
    EXPECT_NE(PlacePin(1), "missing") << "5 s after the list";
}

}  // namespace
}  // namespace WorldMap
