// The HUD page's state with the car part: the speedometer record while the player sits in a car,
// and one interaction hint at a time when a garage's hint meets a job's.
#include "platform/engine/blackboards.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"
#include "tests/chathud/bridge_fixture.h"

namespace ChatHud {
namespace {

class CarHud : public HudBridge {
protected:
    // The player leaves the seat before the cars are cleared, so he is not left seated in a car
    // that is gone, and the base is torn down last. A test may end without a player, hence the
    // check.
    void TearDown() override {
        if (Engine::LocalPlayer()) Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
        Engine::ClearWorldEntities();
        HudBridge::TearDown();
    }
    // Each call makes a separate hint object, so a test can let two of them compete for the one
    // place on screen.
    Object Hint(const std::string& key) { return Bundle().CallStatic<Object>("Vantorel.Jobs.VantorelJobHint", "CreateKey", Engine::String(key)); }
};

// The record depends on the seat and not on a car being near: the car stands 2 m away from the
// start and its speed is already set, yet the state has no "veh" until the player sits.
TEST_F(CarHud, TheStateCarriesTheSpeedometerOnlyWhileSeated) {
    Engine::Handle<Engine::Entity> car =
        Engine::SpawnFromRecord(Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"), {0, 2, 0, 1}, {0, 0, 0, 1}, "");
    auto* vehicle = dynamic_cast<Engine::VehicleObject*>(car.Get());
    ASSERT_NE(vehicle, nullptr);
    // 25 m/s times 3.6 is the 90 km/h expected below.
    Engine::VehicleBlackboard(*vehicle)->SetFloat(Engine::CName("SpeedValue"), 25.0f);
    Link();
    Step(3);
    EXPECT_FALSE(LastState().contains("veh")) << "on foot";
    ASSERT_TRUE(Engine::SeatCharacter(Engine::Handle<Engine::Entity>(Engine::LocalPlayer()), car->entityId, Engine::CName("seat_front_left")));
    Step(3);
    nlohmann::json state = LastState();
    ASSERT_TRUE(state.contains("veh")) << state.dump();
    EXPECT_EQ(state["veh"]["spd"], 90);
    EXPECT_EQ(state["veh"]["drv"], 1);
    Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
    Step(3);
    EXPECT_FALSE(LastState().contains("veh")) << "got out";
}

// HintTaken answers for the hint that asks: true while another hint holds the screen, false for
// the holder itself or when the screen is free. The test runs it in both directions, so neither
// side has a fixed priority; the one shown first keeps the place until it hides.
TEST_F(CarHud, AGarageHintWaitsForTheJobHintThatHoldsTheScreen) {
    Link();
    Object job = Hint("F");
    Object garage = Hint("G");
    Call(job, "Show", Engine::String("[F] Взять заказ"), Engine::String("Курьер"));
    EXPECT_TRUE(Method<bool>(rp_, "HintTaken", garage)) << "the garage's hint stays back";
    EXPECT_FALSE(Method<bool>(rp_, "HintTaken", job));
    Step(3);
    // The key in brackets is split from the title, so "[F] Взять заказ" arrives as "k" and "t",
    // and the second text as "s".
    EXPECT_EQ(LastState()["hint"], nlohmann::json::parse(R"({"k":"F","t":"Взять заказ","s":"Курьер"})"));
    Call(job, "Hide");
    EXPECT_FALSE(Method<bool>(rp_, "HintTaken", garage)) << "the screen is free";
    Call(garage, "Show", Engine::String("[G] Гараж"), Engine::String("Забрать машину"));
    EXPECT_TRUE(Method<bool>(rp_, "HintTaken", job)) << "now the job's hint stays back";
    Step(3);
    EXPECT_EQ(LastState()["hint"], nlohmann::json::parse(R"({"k":"G","t":"Гараж","s":"Забрать машину"})"));
    Call(garage, "Hide");
    Step(3);
    EXPECT_FALSE(LastState().contains("hint"));
}

TEST_F(CarHud, TheGaragesOwnHintShowsOnlyOnceTheJobsHintLeavesTheScreen) {
    Link();
    Object cars = Engine::FindScriptableSystem(Engine::CName("Vantorel.Vehicles.VantorelVehicleSystem"));
    // The packet makes an own garage at (0, 3), close enough for its hint, so only the job's hint
    // can hold it back. OnPacket returns true for a packet it takes.
    EXPECT_TRUE(Method<bool>(cars, "OnPacket", Engine::String("VEH|GARAGES~g1|Дом у моря|0|3|0|4|1")));
    Object job = Hint("F");
    Call(job, "Show", Engine::String("[F] Взять заказ"), Engine::String("Курьер"));
    Step(5);
    EXPECT_EQ(LastState()["hint"], nlohmann::json::parse(R"({"k":"F","t":"Взять заказ","s":"Курьер"})")) << "the garage waits";
    // Nothing tells the garage to try again: the packet is not repeated and the player does not
    // move. Its hint comes up by itself in the steps after the job's hint is hidden.
    Call(job, "Hide");
    Step(5);
    EXPECT_EQ(LastState()["hint"], nlohmann::json::parse(R"({"k":"E","t":"Гараж","s":"Дом у моря"})"));
    // The garage is at y = 3, so the player is now 17 m away.
    Engine::LocalPlayer()->SetWorldPosition({0, 20, 0, 1});
    Step(5);
    EXPECT_FALSE(LastState().contains("hint")) << "out of the garage's 6 m";
}

}  // namespace
}  // namespace ChatHud
