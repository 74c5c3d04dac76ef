// The stage's places on a box world: ground under a point, the last point of a list kept without
// it, the open-street test, and the ring and heading orders of the two searches.
#include <cmath>
#include <string>

#include "tests/characters/stage_fixture.h"

namespace Characters {
namespace {

using Engine::String;

// Calls the probe scripts of the suite's bundle and returns their answers as plain values. A
// search answers "none" or "x,y,z@heading", so one string comparison covers both the place and the
// heading.
class StagePlaces : public StageSuite {
protected:
    bool Usable(bool vista, int32_t index) {
        return Bundle().CallGlobal<bool>("Vantorel.Tests.Stage.TestStageUsable", vista, index);
    }
    bool Ground(float x, float y, float z) {
        return Bundle().CallGlobal<bool>("Vantorel.Tests.Stage.TestStageGround", x, y, z);
    }
    bool Open(float x, float y, float z) {
        return Bundle().CallGlobal<bool>("Vantorel.Tests.Stage.TestOpenStreetAt", x, y, z);
    }
    std::string OpenStreet(float x, float y, float z) {
        return Bundle().CallGlobal<String>("Vantorel.Tests.Stage.TestOpenStreet", x, y, z).c_str();
    }
    std::string PreviewSpot(float x, float y, float z) {
        return Bundle().CallGlobal<String>("Vantorel.Tests.Stage.TestPreviewSpot", x, y, z).c_str();
    }
    float Heading(Engine::Vector4 from, Engine::Vector4 to) {
        return Bundle().CallStatic<float>("Vantorel.Characters.VantorelStage", "HeadingTo", from,
                                          to);
    }
    // The heading the open street faces from a cell: the skyline.
    static std::string Facing(float x, float y) {
        // Headings are degrees with 0 at +Y, growing towards -X, hence the negated x difference.
        // From (0, 0) to the skyline at (-1440, 140) that is atan2(1440, 140), or 84.4 with the
        // one decimal that the expected strings carry.
        char text[32];
        std::snprintf(text, sizeof text, "%.1f",
                      std::atan2(-(-1440.0 - x), 140.0 - y) * 180 / M_PI);
        return text;
    }
    // The world is a floor at height 0 reaching 100 m round the origin and one box.
    static void OnlyFloorAndBox(Engine::Vector4 centre, Engine::Vector4 half) {
        Engine::ClearWorldBoxes();
        Floor(0, 0, 0, 100);
        Box(centre, half);
    }
    // A roof 10 m up over the 3 m cell at (x, y): the cell has no open sky.
    static void Roof(float x, float y) { Box({x, y, 10, 1}, {1, 1, 0.5f, 0}); }
};

TEST_F(StagePlaces, WithoutGroundOnlyTheLastPointOfAListIsKept) {
    for (bool vista : {true, false}) {
        SCOPED_TRACE(vista ? "vistas" : "spawn points");
        EXPECT_FALSE(Usable(vista, 0));
        EXPECT_FALSE(Usable(vista, 1));
        EXPECT_TRUE(Usable(vista, 2)) << "the last point is kept whatever the checks say";
    }
    // Vista 1 (-578.94, 812.67, 25.10) on a floor 3 m below it.
    Floor(-578.942505f, 812.674377f, 22.1f, 2);
    // The floor is 3 m under vista 1, within reach of the ground check, and spans just 2 m each
    // way, so vista 0 stays without ground.
    EXPECT_FALSE(Usable(true, 0));
    EXPECT_TRUE(Usable(true, 1));
}

TEST_F(StagePlaces, GroundIsStaticGeometryFromTwoMetresAboveToSixBelow) {
    struct Case {
        const char* name;
        float top;  // of a 1 m slab under the point at 10 m
        bool ground;
    };
    // For the point at 10 m the ray runs from 12 m down to 4 m. A top at 4.1 is met and one at 3.9
    // is not; the slab with its top at 13.5 ends at 12.5, above the start.
    const Case cases[] = {
        {"at the feet", 10, true},
        {"5.9 m below", 4.1f, true},
        {"6.1 m below", 3.9f, false},
        {"its top 1.9 m up", 11.9f, true},
        {"wholly above the ray's start", 13.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ClearWorldBoxes();
        Floor(0, 0, c.top, 1);
        EXPECT_EQ(Ground(0, 0, 10), c.ground);
    }
    Engine::ClearWorldBoxes();
    Engine::AddWorldBox(Engine::CName("Terrain"), {{0, 0, 9.5f, 1}, {1, 1, 0.5f, 0}, {0, 0, 0}});
    EXPECT_FALSE(Ground(0, 0, 10)) << "only static geometry counts";
}

TEST_F(StagePlaces, AnOpenStreetHasGroundSkyAndRoomOnFourSides) {
    struct Case {
        const char* name;
        Engine::Vector4 centre;  // a static box
        Engine::Vector4 half;
        bool open;
    };
    // Faces decide, not centres: the posts' near faces are 1.4 or 1.6 m away and the roofs'
    // undersides 31 or 33 m up, on either side of the limits. The posts span heights 0.9 to 1.5 m
    // and the kerb 0.2 to 0.8 m, so the side lines pass above the kerb.
    const Case cases[] = {
        {"a plain floor", {0, 0, 50, 1}, {0.1f, 0.1f, 0.1f, 0}, true},
        {"a roof 31 m up", {0, 0, 31.5f, 1}, {1, 1, 0.5f, 0}, false},
        {"a roof 33 m up", {0, 0, 33.5f, 1}, {1, 1, 0.5f, 0}, true},
        {"a post 1.4 m east at chest height", {1.5f, 0, 1.2f, 1}, {0.1f, 0.1f, 0.3f, 0}, false},
        {"a post 1.4 m west", {-1.5f, 0, 1.2f, 1}, {0.1f, 0.1f, 0.3f, 0}, false},
        {"a post 1.4 m north", {0, 1.5f, 1.2f, 1}, {0.1f, 0.1f, 0.3f, 0}, false},
        {"a post 1.4 m south", {0, -1.5f, 1.2f, 1}, {0.1f, 0.1f, 0.3f, 0}, false},
        {"a post 1.6 m east", {1.7f, 0, 1.2f, 1}, {0.1f, 0.1f, 0.3f, 0}, true},
        {"a kerb 1.4 m east below the chest", {1.5f, 0, 0.5f, 1}, {0.1f, 0.1f, 0.3f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlyFloorAndBox(c.centre, c.half);
        EXPECT_EQ(Open(0, 0, 0), c.open);
    }
    struct Depth {
        float top;
        bool open;
    };
    // An open street accepts ground down to about 4 m below the point, less than the 6 m of the
    // ground check.
    for (const Depth& d : {Depth{-3.9f, true}, Depth{-4.1f, false}}) {
        SCOPED_TRACE(d.top);
        Engine::ClearWorldBoxes();
        Floor(0, 0, d.top, 5);
        EXPECT_EQ(Open(0, 0, 0), d.open);
    }
}

TEST_F(StagePlaces, HeadingsAreTheGamesFacingTowardsTheTarget) {
    const Engine::Vector4 at{5, 5, 0, 1};
    EXPECT_NEAR(Heading(at, {5, 9, 3, 1}), 0, 1e-3) << "north";
    EXPECT_NEAR(Heading(at, {1, 5, 0, 1}), 90, 1e-3) << "west";
    EXPECT_NEAR(Heading(at, {9, 5, 0, 1}), -90, 1e-3) << "east";
    // 180 and -180 are the same direction, so the sign is dropped.
    EXPECT_NEAR(std::abs(Heading(at, {5, 1, 0, 1})), 180, 1e-3) << "south";
    // On a vista the player turns his back to the skyline.
    const Engine::Vector4 vista0{-1458.282f, -121.440384f, 31.13163f, 1};
    // About -4.0 degrees, as the skyline is 18.3 m east and 261.4 m north of this point. A vista
    // adds half a turn, giving 176.0, while a spawn point faces the skyline.
    const float toSkyline = std::atan2(-(-1440 - vista0.X), 140 - vista0.Y) * 180 / M_PI;
    EXPECT_NEAR(Bundle().CallStatic<float>("Vantorel.Characters.VantorelStage", "PointHeading",
                                           vista0, true),
                toSkyline + 180, 1e-3);
    EXPECT_NEAR(Bundle().CallStatic<float>("Vantorel.Characters.VantorelStage", "PointHeading",
                                           vista0, false),
                toSkyline, 1e-3);
}

TEST_F(StagePlaces, TheOpenStreetSearchWalksRingsWithIOutsideAndJInside) {
    Floor(0, 0, 0, 100);
    // Cells are 3 m apart and a roof spans 1 m each way, so it closes one cell and leaves its
    // neighbours open. Closing them one by one reveals the order: i = -1 with j = -1, 0, 1, then i
    // = 0 from j = -1.
    Roof(0, 0);
    EXPECT_EQ(OpenStreet(0, 0, 0), "-3.00,-3.00,0.20@" + Facing(-3, -3))
        << "ring 1 begins at i = -1, j = -1";
    Roof(-3, -3);
    EXPECT_EQ(OpenStreet(0, 0, 0), "-3.00,0.00,0.20@" + Facing(-3, 0)) << "j runs inside i";
    Roof(-3, 0);
    Roof(-3, 3);
    EXPECT_EQ(OpenStreet(0, 0, 0), "0.00,-3.00,0.20@" + Facing(0, -3))
        << "the centre column skips its inner cell";
}

TEST_F(StagePlaces, TheOpenStreetSearchReachesRingFifteenAndNoFurther) {
    // Ring 15 is 15 x 3 = 45 m out and ring 16 is 48 m out. The floor is 2 m wide, so a single
    // cell has ground.
    Floor(45, 0, 1, 1);
    EXPECT_EQ(OpenStreet(0, 0, 1), "45.00,0.00,1.20@" + Facing(45, 0));
    Engine::ClearWorldBoxes();
    Floor(48, 0, 1, 1);
    EXPECT_EQ(OpenStreet(0, 0, 1), "none");
}

TEST_F(StagePlaces, APreviewSpotTakesTheFirstHeadingWithAFreeLineAtThreeHeights) {
    struct Case {
        const char* name;
        Engine::Vector4 centre;
        Engine::Vector4 half;
        const char* spot;
    };
    // Headings are tried from 0 in steps of 22.5 degrees. With the wall 5 m north, the line at
    // 22.5 crosses y = 5 at x = -2.1, inside the wall, while at 45 the 6.5 m line ends at y = 4.6,
    // short of it. The knee-high block (0.3 to 0.5 m) and the head-high beam (1.6 to 2.0 m) each
    // stop a line; the beam at 2.1 to 2.5 m stops none.
    const Case cases[] = {
        {"nothing in the way", {50, 50, 50, 1}, {0.1f, 0.1f, 0.1f, 0}, "0.00,0.00,0.20@0.0"},
        {"a wall 5 m north, x -4..1: 0 and 22.5 blocked",
         {-1.5f, 5, 1.5f, 1},
         {2.5f, 0.1f, 1.5f, 0},
         "0.00,0.00,0.20@45.0"},
        {"a knee-high block 3 m north",
         {0, 3, 0.4f, 1},
         {0.3f, 0.1f, 0.1f, 0},
         "0.00,0.00,0.20@22.5"},
        {"a head-high beam 3 m north",
         {0, 3, 1.8f, 1},
         {0.3f, 0.1f, 0.1f, 0},
         "0.00,0.00,0.20@22.5"},
        {"a beam above the head", {0, 3, 2.3f, 1}, {0.3f, 0.1f, 0.1f, 0}, "0.00,0.00,0.20@0.0"},
        {"a line 6.5 m long: a wall 6.6 m north",
         {0, 6.7f, 1.5f, 1},
         {3, 0.1f, 1.5f, 0},
         "0.00,0.00,0.20@0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlyFloorAndBox(c.centre, c.half);
        EXPECT_EQ(PreviewSpot(0, 0, 0), c.spot);
    }
}

TEST_F(StagePlaces, APreviewSpotSkipsAnOpenCellWithNoFreeHeading) {
    Floor(0, 0, 0, 100);
    // A collar 2 m round the centre at head height: the centre is an open street, but every line
    // from it meets the collar. The cells of ring 1 stand outside it.
    for (float side : {-2.0f, 2.0f}) {
        // The inner faces are 1.9 m from the centre, beyond the room an open street needs, and the
        // bars hang at 1.6 to 2.0 m, above its side lines. The half-length of 2.1 closes the
        // corners.
        Box({side, 0, 1.8f, 1}, {0.1f, 2.1f, 0.2f, 0});
        Box({0, side, 1.8f, 1}, {2.1f, 0.1f, 0.2f, 0});
    }
    // The open-street search stops at the centre, while the preview search goes on through the
    // rings until a cell also has a free heading.
    EXPECT_EQ(OpenStreet(0, 0, 0), "0.00,0.00,0.20@" + Facing(0, 0));
    EXPECT_EQ(PreviewSpot(0, 0, 0), "-3.00,-3.00,0.20@0.0");
    Roof(-3, -3);
    EXPECT_EQ(PreviewSpot(0, 0, 0), "-3.00,0.00,0.20@0.0");
}

}  // namespace
}  // namespace Characters
