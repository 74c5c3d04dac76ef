// A car's engine as the scripts switch it: the state lock holds the engine as it is, and forced
// brakes reach the car the frame after they are queued.
#include "platform/engine/vehicle_engine_state.h"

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
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// Resolved at each call; the tests reach it only after SetUp has started the engine.
ScriptExecutor GameExecutor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

class VehicleEngineTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        // The states live in a process-wide map, so an entry left by an earlier test could
        // otherwise answer for a car with the same id.
        ForgetVehicleEngineStates();
        car_ = SpawnFromRecord(TweakDBIdOf("Vehicle.StandInCar"), {0, 5, 0, 1}, {0, 0, 0, 1}, "");
    }
    void TearDown() override {
        // The fixture lets go of its car first, so that its handle does not outlast the world and
        // the engine stopped below.
        car_ = {};
        ForgetVehicleEngineStates();
        ClearWorldEntities();
        StopEngine();
    }

    // Calls by method name through the script executor, so the native's registration and argument
    // reading are tested along with the flag.
    void Switch(const char* method, bool on) {
        ScriptArgument arguments[] = {Arg(on)};
        EXPECT_TRUE(CallMethod(GameExecutor(), car_.Get(), method, nullptr, arguments)) << method;
    }
    // The answer starts as false and is filled through the out argument; a failed call is reported
    // by the expectation, not by the value.
    bool Ask(const char* method) {
        bool answer = false;
        ScriptArgument out = Arg(answer);
        EXPECT_TRUE(CallMethod(GameExecutor(), car_.Get(), method, &out, {})) << method;
        return answer;
    }

    Handle<Entity> car_;
};

TEST_F(VehicleEngineTest, ALockedEngineKeepsItsStateUntilUnlocked) {
    Switch("TurnEngineOn", true);
    EXPECT_TRUE(Ask("IsEngineTurnedOn"));
    // The engine is switched off before the lock is taken, so the refused switch that follows
    // would show as a change from false to true.
    Switch("TurnEngineOn", false);
    Switch("LockEngineState", true);
    Switch("TurnEngineOn", true);
    EXPECT_FALSE(Ask("IsEngineTurnedOn")) << "a locked engine stays off";
    EXPECT_TRUE(Ask("IsEngineStateLocked"));
    Switch("LockEngineState", false);
    Switch("TurnEngineOn", true);
    EXPECT_TRUE(Ask("IsEngineTurnedOn"));
    // Reads the same flags from the host side, to show that script and host share one state.
    EXPECT_TRUE(EngineStateOf(car_->entityId).engineOn);
    EXPECT_FALSE(EngineStateOf(car_->entityId).vehicleOn) << "the car's systems have their own switch";
}

TEST_F(VehicleEngineTest, ForcedBrakesReachTheCarTheFrameAfter) {
    Class* type = TypeSystem::Get().GetClass("vehicleForceBrakesEvent");
    ASSERT_NE(type, nullptr);
    Handle<IScriptable> event(type->CreateInstance());
    float seconds = 0.6f;
    // The event's C++ class is local to its source file, so the field is written through the
    // offset registered for scripts.
    const Property* property = type->FindProperty("forceBrakesFor");
    ASSERT_NE(property, nullptr);
    *reinterpret_cast<float*>(reinterpret_cast<char*>(event.Get()) + property->offset) = seconds;
    QueueEntityEvent(car_, event);
    // Queuing alone must not deliver: the count is still 0 here and becomes 1 only after the next
    // frame begins.
    EXPECT_EQ(EngineStateOf(car_->entityId).brakeEvents, 0u);
    BeginFrame(0.05);
    EXPECT_EQ(EngineStateOf(car_->entityId).brakeEvents, 1u);
    EXPECT_FLOAT_EQ(EngineStateOf(car_->entityId).lastBrakeFor, 0.6f);
}

}  // namespace
