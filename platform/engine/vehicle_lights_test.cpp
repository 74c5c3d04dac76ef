// A car's lights switched by event and who sits at the wheel, as the stand-in tells the host.
#include "platform/engine/vehicle_lights.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/entity_events.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// Resolved at each call instead of once at start-up, because the lookup is wanted after SetUp has
// started the engine.
ScriptExecutor GameExecutor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

// Gives each test a started engine with one game instance; the helpers spawn cars, fill events and
// call the script function as a script would.
class VehicleLightsTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
    }
    // The player and the entities are removed while the engine still runs; stopping it comes last.
    void TearDown() override {
        RemoveLocalPlayer();
        ClearWorldEntities();
        StopEngine();
    }

    static Handle<Entity> Car() { return SpawnFromRecord(TweakDBIdOf("Vehicle.StandInCar"), {0, 5, 0, 1}, {0, 0, 0, 1}, ""); }

    // The event as the scripts fill it.
    static Handle<IScriptable> Toggle(VehicleLight light, bool on) {
        // The event's C++ type is private to vehicle_lights.cpp, so the fields are written through
        // the offsets of the registered properties. That also exercises the registration itself.
        Class* type = TypeSystem::Get().GetClass("vehicleLightQuestToggleEvent");
        Handle<IScriptable> event(type->CreateInstance());
        auto* fields = reinterpret_cast<char*>(event.Get());
        *reinterpret_cast<bool*>(fields + type->FindProperty("toggle")->offset) = on;
        *reinterpret_cast<int32_t*>(fields + type->FindProperty("lightType")->offset) = static_cast<int32_t>(light);
        return event;
    }

    // The answer starts as false, so the success of the call is expected separately; otherwise a
    // failed call would look like a passenger.
    static bool IsDriver(const Handle<Entity>& character) {
        bool answer = false;
        ScriptArgument out = Arg(answer);
        ScriptGameInstance game{CurrentGameInstance()};
        Handle<IScriptable> object(character);
        ScriptArgument arguments[] = {Arg(game), Arg(object)};
        EXPECT_TRUE(CallStatic(GameExecutor(), "VehicleComponent", "IsDriver", &out, arguments));
        return answer;
    }
};

TEST_F(VehicleLightsTest, ACarNotesTheTogglesItGetsAtTheNextFrameInOrder) {
    Handle<Entity> car = Car();
    Handle<Entity> other = Car();
    // Two different lights with opposite states, so that a swapped order or a lost flag shows.
    QueueEntityEvent(Handle<IScriptable>(car), Toggle(VehicleLight::Blinkers, true));
    QueueEntityEvent(Handle<IScriptable>(car), Toggle(VehicleLight::Head, false));
    EXPECT_TRUE(LightToggles(car->entityId).empty()) << "raised at the next frame";
    BeginFrame(0.05);
    std::vector<LightToggle> toggles = LightToggles(car->entityId);
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0].light, VehicleLight::Blinkers);
    EXPECT_TRUE(toggles[0].on);
    EXPECT_EQ(toggles[1].light, VehicleLight::Head);
    EXPECT_FALSE(toggles[1].on);
    EXPECT_TRUE(LightToggles(other->entityId).empty());
    // The handle keeps the car and its id, so the same key is asked again and must now find
    // nothing.
    DestroyGameInstance();
    CreateGameInstance();
    EXPECT_TRUE(LightToggles(car->entityId).empty()) << "a new game instance";
}

TEST_F(VehicleLightsTest, OnlyTheDriversSeatDrives) {
    Handle<Entity> car = Car();
    Handle<Entity> player(SpawnLocalPlayer(EntityID{0x54}, {0, 0, 0, 1}));
    EXPECT_FALSE(IsDriver(player)) << "on foot";
    ASSERT_TRUE(SeatCharacter(player, car->entityId, CName("seat_front_right")));
    EXPECT_FALSE(IsDriver(player));
    // Frees the player before the second seating, which leaves the seat's name as the difference
    // between the two answers.
    UnseatCharacter(*player.Get());
    ASSERT_TRUE(SeatCharacter(player, car->entityId, CName("seat_front_left")));
    EXPECT_TRUE(IsDriver(player));
}

}  // namespace
