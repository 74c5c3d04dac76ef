// The zone places: the pins along their borders, the borders' colours and the point-in-zone rule.
#include <string>
#include <vector>

#include "tests/worldmap/worldmap_fixture.h"

namespace WorldMap {
namespace {

// Each test loads a short place list with Places and then asks the map about it through probes, by
// the ids given in the list. BorderPins and Border read back what was drawn around a zone, while
// ZoneAt and the TestInside probe ask which zone holds a point. Loading comes first and is
// asserted, since every later answer depends on the list.
class Zones : public MapSuite {
protected:
    // The count is the last field of the place's text, so it is cut out after the final '|';
    // std::stoi throws if no number stands there.
    int32_t BorderPins(int32_t id) {
        std::string place = Text("TestPlace", id);
        return std::stoi(place.substr(place.rfind('|') + 1));
    }
    // Splits the border text at ';' into one "x,y" string per pin. Empty text gives an empty list,
    // and a closing ';' adds no empty spot.
    std::vector<std::string> Border(int32_t id) {
        std::vector<std::string> spots;
        std::string text = Text("TestBorder", id);
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find(';', start);
            if (end == std::string::npos) end = text.size();
            spots.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return spots;
    }
    int32_t ZoneAt(float x, float y, const std::string& type) {
        return Probe<int32_t>("TestZoneAt", x, y, Engine::String(type));
    }
    // The minimap's tint and scale of the pin.
    std::string Icon(int32_t pin) {
        Object minimap = Probe<Object>("TestMinimap");
        return Text("TestMinimapIcon", minimap, pin);
    }
};

TEST_F(Zones, ACircleGetsTwoPiRadiusOverTwentyFivePinsBetweenEightAndFortyEight) {
    ASSERT_TRUE(Places("PLACES~1|other||0|0|0|А|1,1,1|zone|x|50|~2|other||0|0|0|Б|1,1,1|zone|x|500|"
                       "~3|other||0|0|0|В|1,1,1|zone|x|10|~4|other||0|0|0|Г|1,1,1|zone|x|1|"
                       "~5|other||0|0|0|Д|1,1,1|pin|x|50|"));
    // The rim's length over 25, cut to a whole number: 314.2 / 25 gives 12. A radius of 500 would
    // give 125 and is capped at 48; a radius of 10 would give 2 and is raised to 8.
    EXPECT_EQ(BorderPins(1), 12);
    EXPECT_EQ(BorderPins(2), 48);
    EXPECT_EQ(BorderPins(3), 8) << "never fewer than 8";
    EXPECT_EQ(BorderPins(4), 0) << "a radius of 1 m draws no border";
    EXPECT_EQ(BorderPins(5), 0) << "a pin place has no border";
}

TEST_F(Zones, CirclePinsLieOnTheRimAMetreAboveThePlace) {
    ASSERT_TRUE(Places("PLACES~1|other||100|200|5|А|1,1,1|zone|x|50|"));
    std::vector<std::string> spots = Border(1);
    ASSERT_EQ(spots.size(), 12u);
    // Twelve pins stand 30 degrees apart starting on the +x side, so index 3 is at 90 degrees and
    // index 6 at 180.
    EXPECT_EQ(spots[0], "150.0,200.0");
    EXPECT_EQ(spots[3], "100.0,250.0") << "a quarter round";
    EXPECT_EQ(spots[6], "50.0,200.0");
    int32_t pin = Probe<int32_t>("TestPinOfPlace", 1);
    EXPECT_NE(pin, 0);
}

TEST_F(Zones, PolygonPinsFollowTheEdgesEveryTwentyFiveMetresOrAFortyEighthOfThePerimeter) {
    // A 100 m square: 400 / 48 is below 25, so a pin every 25 m, 4 an edge.
    ASSERT_TRUE(Places("PLACES~1|other||0|0|0|А|1,1,1|zone|x|0|0:0;100:0;100:100;0:100"
                       "~2|other||0|0|0|Б|1,1,1|zone|x|0|0:0;1200:0;1200:1200;0:1200"
                       "~3|other||0|0|0|В|1,1,1|zone|x|0|0:0;100:0"));
    std::vector<std::string> square = Border(1);
    ASSERT_EQ(square.size(), 16u);
    EXPECT_EQ(square[0], "0.0,0.0");
    EXPECT_EQ(square[1], "25.0,0.0");
    // A corner is counted once, as the start of its outgoing edge: indices 0 to 3 cover the first
    // edge and 4 opens the second.
    EXPECT_EQ(square[4], "100.0,0.0");
    EXPECT_EQ(square[5], "100.0,25.0");
    // 4800 m round: a pin every 100 m, 12 an edge.
    std::vector<std::string> large = Border(2);
    ASSERT_EQ(large.size(), 48u);
    EXPECT_EQ(large[1], "100.0,0.0");
    EXPECT_EQ(BorderPins(3), 0) << "two corners make no polygon (and no radius)";
}

TEST_F(Zones, BorderPinsAreSmallAndTakeThePlaceColourElseTheZoneTypeColour) {
    ASSERT_TRUE(Places("PLACES~1|other||0|0|0|А|10,20,30|zone|restricted|10|~2|other||0|0|0|Б||zone|restricted|10|"
                       "~3|other||0|0|0|В||zone|territory|10|~4|other||0|0|0|Г||zone|event|10|"));
    struct Case {
        int32_t id;
        const char* icon;
    };
    const Case cases[] = {{1, "10,20,30 0.35"}, {2, "255,70,60 0.35"}, {3, "250,200,60 0.35"}, {4, "94,246,255 0.35"}};
    Object minimap = Probe<Object>("TestMinimap");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string border = Text("TestBorder", c.id);
        // The lookup below takes the pin after the place's own, which is a border pin only if a
        // border was drawn.
        ASSERT_FALSE(border.empty());
        // The first border pin is the one registered right after the place's own.
        int32_t first = Probe<int32_t>("TestPinOfPlace", c.id) + 1;
        EXPECT_EQ(Text("TestMinimapIcon", minimap, first), c.icon);
    }
    EXPECT_EQ(Text("TestMinimapIcon", minimap, Probe<int32_t>("TestPinOfPlace", 1)), "10,20,30 1.00")
        << "the place's own pin is tinted, not small";
    EXPECT_EQ(Text("TestMinimapIcon", minimap, Probe<int32_t>("TestPinOfPlace", 2)), "255,255,255 1.00")
        << "without its own colour the place's pin keeps the game's look";
}

TEST_F(Zones, APolygonHoldsAPointByTheEvenOddRule) {
    // A concave "U": the notch between x 40 and 60 above y 50 is outside.
    ASSERT_TRUE(Places("PLACES~1|other||0|0|0|U|1,1,1|zone|restricted|0|0:0;100:0;100:100;60:100;60:50;40:50;40:100;0:100"));
    struct Case {
        const char* name;
        float x, y;
        bool inside;
    };
    // A ray to the right from (20,80) crosses the edges at x 40, 60 and 100, an odd number, so the
    // point is inside; from (50,80) it crosses two and is outside. Points on the left and bottom
    // edges count as inside and those on the right edge do not, so of two squares side by side
    // only one holds a point on their shared edge.
    const Case cases[] = {
        {"in the base", 50, 25, true},
        {"in the left arm", 20, 80, true},
        {"in the notch", 50, 80, false},
        {"outside left", -5, 50, false},
        {"outside above", 20, 120, false},
        {"on the bottom-left corner", 0, 0, true},
        {"on the top-right corner", 100, 100, false},
        {"on the left edge", 0, 50, true},
        {"on the right edge", 100, 50, false},
        {"on the bottom edge", 50, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Probe<bool>("TestInside", 1, c.x, c.y), c.inside);
        EXPECT_EQ(ZoneAt(c.x, c.y, "restricted"), c.inside ? 1 : -1);
    }
}

TEST_F(Zones, ACircleHoldsAPointWithinItsRadiusMeasuredFlatRimIncluded) {
    ASSERT_TRUE(Places("PLACES~1|other||10|10|500|А|1,1,1|zone|territory|20|~2|other||0|0|0|Б|1,1,1|zone|territory|0|"));
    EXPECT_TRUE(Probe<bool>("TestInside", 1, 10.0f, 10.0f));
    EXPECT_TRUE(Probe<bool>("TestInside", 1, 30.0f, 10.0f)) << "the rim";
    EXPECT_FALSE(Probe<bool>("TestInside", 1, 30.1f, 10.0f));
    // Offsets of 12 and 16 make a flat distance of exactly 20, so this point is on the rim too,
    // this time off the axes.
    EXPECT_TRUE(Probe<bool>("TestInside", 1, 22.0f, 26.0f)) << "height is not measured: the place is 500 m up";
    // The point is the centre itself, at distance 0, so comparing distance with radius alone would
    // accept it; a zero radius has to be ruled out separately.
    EXPECT_FALSE(Probe<bool>("TestInside", 2, 0.0f, 0.0f)) << "no radius, no zone";
}

TEST_F(Zones, ZoneAtFindsAZoneOfTheTypeAndAnyTypeWhenNoneIsGiven) {
    ASSERT_TRUE(Places("PLACES~1|other||0|0|0|А|1,1,1|zone|territory|50|~2|other||0|0|0|Б|1,1,1|zone|restricted|10|"
                       "~3|police|police|0|0|0|В"));
    // Both circles hold (5,0), so the type alone decides the answer. At (30,0) only the 50 m
    // circle is left, and the empty type is asked there, where overlapping zones cannot make the
    // result depend on their order.
    EXPECT_EQ(ZoneAt(5, 0, "restricted"), 2);
    EXPECT_EQ(ZoneAt(5, 0, "territory"), 1);
    EXPECT_EQ(ZoneAt(30, 0, "restricted"), -1);
    EXPECT_EQ(ZoneAt(30, 0, ""), 1);
    EXPECT_EQ(ZoneAt(500, 0, ""), -1);
}

}  // namespace
}  // namespace WorldMap
