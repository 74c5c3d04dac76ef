// The wardrobe's window: asking for it, the pose view while it is open, how it closes, and what
// the page may send to the server through it.
#include "tests/factions/wardrobe_fixture.h"

#include "platform/engine/game_world.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/world.h"

namespace Factions {
namespace {

// Plays both the player and the page against the wardrobe window and checks what comes out: server
// commands, the camera view, focus requests and events to the page. The recorded lists grow
// through a test, so Clear has to come before a step whose output is checked alone. A close sent
// by the page as fward:close is not echoed to it, while a close for lost focus or for leaving duty
// sends it fward:close once.
class WardrobeWindow : public WardrobeSuite {
protected:
    Object Camera() { return System("Vantorel.Camera.VantorelThirdPersonSystem"); }
};

TEST_F(WardrobeWindow, AskingWithoutThePageIssuesTheRanksSetAndSaysSoForFourSeconds) {
    Call(Wardrobe(), "Ask");
    EXPECT_EQ(Commands(), Lines{"/fw rank"});
    ASSERT_TRUE(Message());
    EXPECT_EQ(MessageText(), "Окно шкафчика недоступно, выдан комплект по рангу");
    EXPECT_FLOAT_EQ(Message()->duration, 4.0f);
}

TEST_F(WardrobeWindow, AskingWithThePageAsksForTheWindowAtMostOnceInHalfASecondAndNotWhileOpen) {
    PageReady(true);
    Call(Wardrobe(), "Ask");
    Call(Wardrobe(), "Ask");
    Wait(0.3);
    Call(Wardrobe(), "Ask");
    EXPECT_EQ(Commands(), Lines{"/fw open"});
    // Two waits of 0.3 make 0.6 seconds since the first request, past the half second, so the next
    // Ask sends again.
    Wait(0.3);
    Call(Wardrobe(), "Ask");
    EXPECT_EQ(Commands(), (Lines{"/fw open", "/fw open"}));

    // Outlasts the half-second limit, so that only the open window can explain why the last Ask
    // sends nothing.
    Wait(1.0);
    OpenWith({{kHelmet, "Head:0", 0}});
    Clear();
    Call(Wardrobe(), "Ask");
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(WardrobeWindow, TheOpenWindowFacesThePlayerAndLeavesThirdPersonAsThePlayerHadIt) {
    const struct {
        bool thirdBefore;
        float heading;
        // The pose view is turned half a circle from the player's heading: 0 gives 180.0 and 90
        // gives 270.0.
        std::string open;
        std::string after;
    } cases[] = {
        {false, 0.0f, "third pose 180.0", "first"},
        {true, 90.0f, "third pose 270.0", "third"},
    };
    for (const auto& c : cases) {
        Engine::SpawnLocalPlayer(Engine::EntityID{0x54}, {0, 0, 0, 1}, c.heading);
        if (c.thirdBefore) Call(Camera(), "Enable");
        ASSERT_EQ(View(), c.thirdBefore ? "third" : "first");
        Clear();
        OpenWith({{kHelmet, "Head:0", 0}});
        EXPECT_EQ(View(), c.open) << "heading " << c.heading;
        EXPECT_EQ(FocusAsked(), std::vector<bool>{true});
        Web("fward:close", "");
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(View(), c.after) << "third person before: " << c.thirdBefore;
        EXPECT_EQ(FocusAsked(), (std::vector<bool>{true, false}));
        EXPECT_EQ(Emitted("fward:close"), Lines{}) << "the page closed itself";
        // The row with thirdBefore ends in third person. Turning it off keeps the rows
        // independent, as a row without it asserts a first-person start.
        Call(Camera(), "Disable", Engine::String("test"));
    }
}

TEST_F(WardrobeWindow, InAVehicleTheWindowOpensWithoutThePoseView) {
    Engine::Handle<Engine::Entity> car =
        Engine::SpawnFromRecord(Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"), {3, 0, 0, 1}, {0, 0, 0, 1}, "");
    Engine::StepWorld(0);
    Engine::MountInVehicle(Engine::LocalPlayer()->entityId, car->entityId);
    OpenWith({{kHelmet, "Head:0", 0}});
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(View(), "first");
    Web("fward:close", "");
    EXPECT_EQ(View(), "first");
    EXPECT_EQ(FocusAsked(), (std::vector<bool>{true, false}));
    Engine::Dismount(Engine::LocalPlayer()->entityId);
}

TEST_F(WardrobeWindow, AWindowWithoutThePagesFocusForMoreThanASecondIsClosed) {
    OpenWith({{kHelmet, "Head:0", 0}});
    Wait(2.0);
    EXPECT_TRUE(IsOpen()) << "the page holds the focus";
    // The window is already more than a second old, so losing the focus closes it with no further
    // Wait.
    PageFocused(false);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Emitted("fward:close").size(), 1u);
    EXPECT_EQ(View(), "first");
    EXPECT_EQ(FocusAsked(), (std::vector<bool>{true, false}));

    // The first second is the page's to take the focus.
    Clear();
    OpenWith({{kHelmet, "Head:0", 0}});
    PageFocused(false);
    // 0.9 seconds is still inside the allowance; the 0.2 that follow make 1.1 and end it.
    Wait(0.9);
    EXPECT_TRUE(IsOpen());
    Wait(0.2);
    EXPECT_FALSE(IsOpen());
}

TEST_F(WardrobeWindow, ThePageSendsOnlyTheWardrobesCommandsAndOnlyWhileOpen) {
    // An accepted text is sent unchanged behind "/fw ", spaces and Cyrillic included. The verb has
    // to be a whole known word at the very start: "wearx" and " wear x" send nothing. An empty
    // list means the text is dropped.
    const struct {
        std::string data;
        Lines sent;
    } cases[] = {
        {"wear Items.Test_PatrolHelmet", {"/fw wear Items.Test_PatrolHelmet"}},
        {"off Head:0", {"/fw off Head:0"}},
        {"rank", {"/fw rank"}},
        {"civil", {"/fw civil"}},
        {"last", {"/fw last"}},
        {"save Ночная смена", {"/fw save Ночная смена"}},
        {"set Ночная смена", {"/fw set Ночная смена"}},
        {"del Ночь", {"/fw del Ночь"}},
        {"sell Items.Test_PatrolHelmet", {}},
        {"wearx", {}},
        {" wear x", {}},
        {"", {}},
        {"null", {}},
        {"/duty", {}},
    };
    OpenWith({{kHelmet, "Head:0", 0}});
    for (const auto& c : cases) {
        Clear();
        PageFocused(true);
        Web("fward:cmd", c.data);
        EXPECT_EQ(Commands(), c.sent) << '"' << c.data << '"';
    }
    Web("fward:close", "");
    Clear();
    Web("fward:cmd", "rank");
    Web("fward:duty", "");
    EXPECT_EQ(Commands(), Lines{}) << "closed";
}

TEST_F(WardrobeWindow, LeavingDutyFromTheWardrobeClosesItAndSendsDuty) {
    OpenWith({{kHelmet, "Head:0", 1}});
    Web("fward:duty", "");
    // The same "/duty" is dropped when it comes as fward:cmd; leaving duty has its own event.
    EXPECT_EQ(Commands(), Lines{"/duty"});
    EXPECT_EQ(Emitted("fward:close").size(), 1u);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(View(), "first");
    EXPECT_EQ(FocusAsked(), (std::vector<bool>{true, false}));
    Wait(3.0);
    EXPECT_EQ(Emitted("fward:data"), Lines{}) << "no checks after the close";
}

}  // namespace
}  // namespace Factions
