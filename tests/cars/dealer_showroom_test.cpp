// The showroom: where the player and the preview car stand, the car turning and zooming, and the
// page's fields checked before they become server commands.
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/rotations.h"
#include "tests/cars/dealer_fixture.h"

namespace Cars {
namespace {

// Runs a visit to the showroom through the events its page sends. Enter starts the visit, with or
// without camera and car points, then dealer:select, dealer:zoom and dealer:turn act on the
// preview car, and closing, buying or starting a test drive ends the visit. SetUp marks the page
// ready, so opening and closing show up as emitted events. Preview gives the car's place, distance
// and heading as text, and Commands shows what reached the server.
class Showroom : public DealerSuite {
protected:
    void SetUp() override {
        DealerSuite::SetUp();
        Bundle().SetKnob("probe.teleport.moves", 1);
        Packet(std::string("VEH|CAT~") + kArcher + "|Archer Hella|20000|economy~Vehicle.v_sport2_quadra_type66_player|Quadra Type-66|95000|sport");
        PageReady(true);
    }
    static Engine::Vector4 PlayerAt() { return Engine::LocalPlayer()->WorldPosition(); }
    static float PlayerYaw() { return Engine::QuaternionToEulerAngles(Engine::LocalPlayer()->WorldOrientation()).Yaw; }
};

TEST_F(Showroom, WithoutPointsThePlayerStaysAndTheCarStandsSixMetresAhead) {
    Enter();
    ASSERT_TRUE(InShowroom());
    EXPECT_TRUE(Restricted("GameplayRestriction.NoMovement"));
    EXPECT_TRUE(Restricted("GameplayRestriction.NoCombat"));
    ASSERT_EQ(Emitted("dealer:open").size(), 1u);
    nlohmann::json open = nlohmann::json::parse(Emitted("dealer:open")[0]);
    EXPECT_EQ(open["cats"], nlohmann::json::parse(R"([["economy","Эконом"],["sport","Спорт"]])"));
    EXPECT_EQ(open["cars"][0]["rec"], kArcher);
    EXPECT_EQ(open["colors"].size(), 10u);

    Web("dealer:select", std::string(kArcher) + "|");
    Wait(0.3);
    // The first 20 characters hold the place and the distance. The heading after them is left out
    // because the free car turns during the wait.
    EXPECT_EQ(Preview().substr(0, 20), "0.00 6.00 0.00 d6.00") << Preview();
    std::vector<Engine::Handle<Engine::Entity>> cars = PreviewCars();
    ASSERT_EQ(cars.size(), 1u);
    Engine::Vector4 car = cars[0]->WorldPosition();
    EXPECT_NEAR(car.X, 0, 0.01);
    EXPECT_NEAR(car.Y, 6, 0.01);
    EXPECT_EQ(PlayerAt().X, 0);
    EXPECT_EQ(PlayerAt().Y, 0);

    Web("dealer:select", "Vehicle.v_sport2_quadra_type66_player|");
    EXPECT_TRUE(PreviewCars().empty()) << "the old preview goes; an unknown record brings none";

    Web("dealer:close", "");
    EXPECT_FALSE(InShowroom());
    EXPECT_FALSE(Restricted("GameplayRestriction.NoMovement"));
    EXPECT_FALSE(Restricted("GameplayRestriction.NoCombat"));
    EXPECT_EQ(Emitted("dealer:close").size(), 1u);
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(Showroom, WithPointsThePlayerStandsAtTheCameraFacingTheCarAndComesBack) {
    // The first three numbers are the camera, where the player goes, and the next three are the
    // car.
    Enter("VEH|SHOW|10|0|0|2|0|1|1");
    Wait(0.3);
    EXPECT_NEAR(PlayerAt().X, 10, 0.01);
    EXPECT_NEAR(PlayerAt().Y, 0, 0.01);
    // At yaw 0 the player faces +Y, so a quarter turn to the left, 90 degrees, faces -X.
    EXPECT_NEAR(PlayerYaw(), 90, 0.5) << "facing -X, where the car point is";
    Web("dealer:select", std::string(kArcher) + "|");
    Wait(0.1);
    // The distance is measured on the ground: 10 - 2 is 8.00, and the car's height of 1 does not
    // count.
    EXPECT_EQ(Preview().substr(0, 20), "2.00 0.00 1.00 d8.00") << Preview();

    Web("dealer:close", "");
    Wait(0.3);
    EXPECT_NEAR(PlayerAt().X, 0, 0.01) << "back where the visit began";
    EXPECT_NEAR(PlayerAt().Y, 0, 0.01);
    EXPECT_TRUE(PreviewCars().empty());
}

TEST_F(Showroom, CarPointsCloseTogetherPutTheCarAtTheNearBound) {
    Enter("VEH|SHOW|0|0|0|0|1|0|1");
    // The points are 1 m apart along +Y. The direction is kept and the distance is raised to 4 m,
    // so the car stands at Y 4 and not at 1.
    EXPECT_EQ(Preview().substr(0, 20), "0.00 4.00 0.00 d4.00") << Preview();
}

TEST_F(Showroom, ZoomStopsAtFourAndTenMetres) {
    Enter();
    struct Step {
        // The steps build on one another within one visit. From 6.0 one step of 0.6 gives 6.6, ten
        // more would give 12.6 but stop at 10, one back gives 9.4, and twenty back stop at 4. The
        // payload 2 is ignored, or the car would have moved away from the bound.
        const char* payload;
        int times;
        const char* distance;
    } steps[] = {{"1", 1, "d6.60"}, {"1", 10, "d10.00"}, {"-1", 1, "d9.40"}, {"-1", 20, "d4.00"}, {"2", 1, "d4.00"}};
    for (const Step& step : steps) {
        for (int i = 0; i < step.times; ++i) Web("dealer:zoom", step.payload);
        EXPECT_NE(Preview().find(step.distance), std::string::npos) << step.payload << " x" << step.times << ": " << Preview();
    }
}

TEST_F(Showroom, HeldTheCarTurnsOnlyByTheDragTimesPointSix) {
    Enter();
    // Holding stops the car's own turning, so the heading is still 0 half a second later and the
    // drags below add up exactly.
    Web("dealer:hold", "1");
    Wait(0.5);
    EXPECT_NE(Preview().find("h0.00"), std::string::npos) << Preview();
    struct Turn {
        // The headings add up and wrap at 360. A drag of 50 gives 30, and -100 takes off 60 and
        // wraps to 330. A drag of 1000 counts as if it were 360, so 216 is added and 546 wraps to
        // 186. The last three payloads are not plain numbers and change nothing.
        const char* degrees;
        const char* heading;
    } turns[] = {{"50", "h30.00"}, {"-100", "h330.00"}, {"1000", "h186.00"}, {"nan", "h186.00"}, {"1e3", "h186.00"}, {"", "h186.00"}};
    for (const Turn& turn : turns) {
        Web("dealer:turn", turn.degrees);
        EXPECT_NE(Preview().find(turn.heading), std::string::npos) << turn.degrees << ": " << Preview();
    }
    Web("dealer:hold", "0");
    Wait(0.5);
    EXPECT_EQ(Preview().find("h186.00"), std::string::npos) << "turning again once let go: " << Preview();
}

TEST_F(Showroom, ThePagesFieldsAreCheckedBeforeTheyBecomeCommands) {
    struct Case {
        const char* event;
        // The colour may be left out, and a listed one is dropped from the command when the model
        // is not known to take paint. A colour that is not accepted, an unknown payment, an empty
        // record or a record with a space, semicolon or tilde drops the whole request.
        const char* payload;
        const char* command;  // "" when dropped
    } cases[] = {
        {"dealer:buy", "Vehicle.v_x|cash|", "/buycar Vehicle.v_x cash"},
        {"dealer:buy", "Vehicle.v_x|bank", "/buycar Vehicle.v_x bank"},
        {"dealer:buy", "Vehicle.v_x|bank|150,20,25", "/buycar Vehicle.v_x bank"},
        {"dealer:buy", "Vehicle.v_x cash;/pay 1|cash|", ""},
        {"dealer:buy", "Vehicle.v_x|gold|", ""},
        {"dealer:buy", "Vehicle.v_x|cash|1,2,3", ""},
        {"dealer:buy", "|cash|", ""},
        {"dealer:test", "Vehicle.v_x", "/testdrive Vehicle.v_x"},
        {"dealer:test", "Vehicle.v_x~x", ""},
        {"dealer:test", "Vehicle.v_x|cash", ""},
    };
    for (const Case& c : cases) {
        Enter();
        ASSERT_TRUE(InShowroom()) << c.payload;
        Web(c.event, c.payload);
        // An empty command text starts with the terminating zero, so this picks the empty list for
        // the dropped rows.
        Lines expected = *c.command ? Lines{c.command} : Lines{};
        EXPECT_EQ(Commands(), expected) << c.event << " " << c.payload;
        EXPECT_EQ(InShowroom(), !*c.command) << "a dropped field leaves the player where they were: " << c.payload;
        Lines logged = *c.command ? Lines{} : Lines{std::string("dealer: dropped a bad ") + c.event};
        EXPECT_EQ(Bundle().TaggedLogs("[cars] "), logged) << c.payload;
        // Ends the visits that dropped rows leave open and resets the suite, so the next row
        // starts with no commands or logs. The page is marked ready again after the reset.
        Web("dealer:close", "");
        Defaults();
        PageReady(true);
    }
}

TEST_F(Showroom, NothingOfTheDealerIsTakenWhileItsPageIsClosed) {
    // Both payloads would be accepted during a visit, so what stops them is that nobody has
    // entered.
    Web("dealer:buy", "Vehicle.v_x|cash|");
    Web("dealer:test", "Vehicle.v_x");
    EXPECT_EQ(Commands(), Lines{});
    EXPECT_FALSE(InShowroom());
}

TEST_F(Showroom, ATestDriveReturnsToWhereTheVisitBegan) {
    // The start differs from both the camera and the car point, so 3.00 4.00 can come from nowhere
    // but the place where the visit began.
    Engine::LocalPlayer()->SetWorldPosition({3, 4, 0, 1});
    Enter("VEH|SHOW|10|0|0|2|0|1|1");
    Web("dealer:test", kArcher);
    EXPECT_EQ(Commands(), Lines{std::string("/testdrive ") + kArcher});
    EXPECT_EQ(Emitted("dealer:close").size(), 1u) << "the game closes the page itself";
    EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestDealerDriveReturn"), Engine::String("3.00 4.00"));
    // The first read uses the return place up, so a second one finds nothing.
    EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestDealerDriveReturn"), Engine::String("")) << "once per drive";
}

TEST_F(Showroom, NoSecondEntryWhileInside) {
    Enter();
    Enter();
    // The second entry is ignored and not treated as a restart, so the page is told to open once.
    EXPECT_EQ(Emitted("dealer:open").size(), 1u);
}

}  // namespace
}  // namespace Cars
