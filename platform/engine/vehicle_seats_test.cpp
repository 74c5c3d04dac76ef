// Characters in car seats through the scripts' calls: the AI's "Mount" event, the mounting
// facility's instant requests, the seat workspot, a seated character riding its seat, and the
// car's wreck state and speed.
#include "platform/engine/vehicle_seats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/engine/address_table.h"
#include "platform/engine/class_type.h"
#include "platform/engine/entity_events.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// The executor is looked up by its address id at each call, so no pointer is kept across the
// engine's stop and start between tests.
ScriptExecutor SeatCalls() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

// The class must be registered by this name, since the result of GetClass is used directly. The
// handle returned owns the new instance.
Handle<IScriptable> NewObject(const char* className) { return Handle<IScriptable>(TypeSystem::Get().GetClass(className)->CreateInstance()); }

// Writes the value at the property's offset through the property's own type. The value passes as
// an untyped pointer, so T must be exactly the property's type: a seat name goes in as a CName,
// not as a C string. A failed ASSERT leaves only this helper, and the calling test runs on.
template <class T>
void SetProperty(const Handle<IScriptable>& object, const char* name, const T& value) {
    const Property* property = object->GetType()->FindProperty(name);
    ASSERT_NE(property, nullptr) << name;
    property->type->Assign(reinterpret_cast<uint8_t*>(object.Get()) + property->offset, &value);
}

class VehicleSeatsTest : public testing::Test {
protected:
    // The engine and game instance must exist before anything spawns. The car stands at (10, 20)
    // unrotated, and the positions and speed the tests expect are reckoned from there.
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        car_ = SpawnFromRecord(TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"), {10, 20, 0, 1}, {0, 0, 0, 1}, "2000");
        npc_ = SpawnFromRecord(TweakDBIdOf("Character.CitizenRichMaleCasual"), {0, 0, 0, 1}, {0, 0, 0, 1}, "1002");
        ASSERT_TRUE(car_ && npc_);
        StepWorld(0.016f);
    }
    void TearDown() override {
        // One test turns AI mounts off; this puts the default back for whichever test runs next.
        SetAIMountsTake(true);
        ClearWorldEntities();
        StopEngine();
    }

    // The parent is always the fixture's car, so car_ must still be set when this is called.
    Handle<IScriptable> MountData(const char* seat, bool instant) {
        Handle<IScriptable> data = NewObject("gameMountEventData");
        SetProperty(data, "slotName", CName(seat));
        SetProperty(data, "mountParentEntityId", car_->entityId);
        SetProperty(data, "isInstant", instant);
        return data;
    }

    // This only queues the event. A test must then call RaiseQueuedEvents to deliver it and
    // StepWorld to have the AI act on it.
    void QueueMountEvent(const Handle<Entity>& who, const char* seat) {
        Handle<IScriptable> event = NewObject("AIMountAIEvent");
        SetProperty(event, "name", CName("Mount"));
        SetProperty(event, "data", MountData(seat, false));
        ScriptArgument argument = Arg(event);
        ASSERT_TRUE(CallMethod(SeatCalls(), who.Get(), "QueueEvent", nullptr, {&argument, 1}));
    }

    // Uses EXPECT because gtest's ASSERT macros can't return from a function with a result. A
    // caller may use Get() on the returned temporary within one call expression, as the handle
    // lives until that expression ends.
    Handle<IScriptable> System(const char* accessor) {
        ScriptGameInstance game{CurrentGameInstance()};
        Handle<IScriptable> system;
        ScriptArgument out = Arg(system);
        ScriptArgument gameArgument[] = {Arg(game)};
        EXPECT_TRUE(CallStatic(SeatCalls(), "ScriptGameInstance", accessor, &out, gameArgument));
        return system;
    }

    // The answer starts as false, so a call that writes no result reads as not seated.
    bool MountAtOnce(const Handle<Entity>& who, const char* seat) {
        Handle<IScriptable> request = NewObject("gamemountingMountingRequest");
        SetProperty(request, "childId", who->entityId);
        SetProperty(request, "mountData", MountData(seat, true));
        bool seated = false;
        ScriptArgument out = Arg(seated);
        ScriptArgument argument = Arg(request);
        EXPECT_TRUE(CallMethod(SeatCalls(), System("GetMountingFacility").Get(), "Mount", &out, {&argument, 1}));
        return seated;
    }

    // Calls the workspot system for the fixture's car and character. The arguments are positional
    // and must keep the script function's order and types; component and seat matter only to
    // "MountToVehicle", as the unmount branch passes neither.
    bool Workspot(const char* call, const char* component, const char* seat) {
        Handle<IScriptable> vehicle(car_), child(npc_);
        float slide = 0.4f, delay = 0;
        CName slots(component), seatName(seat), entry("default");
        bool instant = true, answer = false;
        ScriptArgument out = Arg(answer);
        if (std::string(call) == "MountToVehicle") {
            ScriptArgument arguments[] = {Arg(vehicle), Arg(child), Arg(slide), Arg(delay), Arg(slots), Arg(seatName), Arg(entry)};
            EXPECT_TRUE(CallMethod(SeatCalls(), System("GetWorkspotSystem").Get(), call, &out, arguments));
        } else {
            ScriptArgument arguments[] = {Arg(vehicle), Arg(child), Arg(instant)};
            EXPECT_TRUE(CallMethod(SeatCalls(), System("GetWorkspotSystem").Get(), call, &out, arguments));
        }
        return answer;
    }

    // Asks through the script call rather than SeatOf, so a test can check the scripts' view and
    // the host's view separately.
    bool Mounted(const Handle<Entity>& who) {
        ScriptGameInstance game{CurrentGameInstance()};
        Handle<IScriptable> object(who);
        bool mounted = false;
        ScriptArgument out = Arg(mounted);
        ScriptArgument arguments[] = {Arg(game), Arg(object)};
        EXPECT_TRUE(CallStatic(SeatCalls(), "VehicleComponent", "IsMountedToVehicle", &out, arguments));
        return mounted;
    }

    Handle<Entity> car_, npc_;
};

TEST_F(VehicleSeatsTest, TheAIMountEventSeatsAtTheNextStepAndTheCharacterRidesItsSeat) {
    QueueMountEvent(npc_, "seat_front_right");
    RaiseQueuedEvents();
    EXPECT_FALSE(Mounted(npc_)) << "the AI seats it in the world step";
    StepWorld(0.016f);
    ASSERT_TRUE(Mounted(npc_));
    std::optional<SeatTaken> seat = SeatOf(*npc_.Get());
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->vehicle, car_->entityId);
    EXPECT_EQ(seat->seat, "seat_front_right");
    EXPECT_EQ(MountedVehicleOf(npc_->entityId), car_->entityId) << "the scripts' mounted vehicle too";
    // The car jumps 100 along X while the character isn't touched, so only the next step can bring
    // the character along.
    car_->SetWorldPosition({110, 20, 0, 1});
    StepWorld(0.016f);
    Vector4 at = npc_->WorldPosition();
    // The car is unrotated, so the seat's offset adds straight to its position: 110 + 0.45 across
    // and 20 + 0.1 along.
    EXPECT_NEAR(at.X, 110.45f, 0.01f) << "on the right";
    EXPECT_NEAR(at.Y, 20.1f, 0.01f);

    // A second character is needed because npc_ still holds the front right seat. The two refusals
    // leave it on foot, and the free back seat then takes it.
    Handle<Entity> other = SpawnFromRecord(TweakDBIdOf("Character.CitizenRichMaleCasual"), {}, {0, 0, 0, 1}, "1003");
    EXPECT_FALSE(MountAtOnce(other, "seat_front_right")) << "a taken seat";
    EXPECT_FALSE(MountAtOnce(other, "seat_roof")) << "a seat the car lacks";
    EXPECT_TRUE(MountAtOnce(other, "seat_back_left"));
}

TEST_F(VehicleSeatsTest, AnAIThatDoesNotSeatLeavesTheCharacterOnFoot) {
    SetAIMountsTake(false);
    QueueMountEvent(npc_, "seat_front_left");
    RaiseQueuedEvents();
    StepWorld(0.016f);
    // The mount would be due in the first step; the second shows that it isn't merely late.
    StepWorld(0.016f);
    EXPECT_FALSE(Mounted(npc_));
    EXPECT_FALSE(SeatOf(*npc_.Get()));
}

// The workspot starts only when the character is seated, the seat is its own and the slot
// component is "OccupantSlots". Each refusal below breaks one of these conditions.
TEST_F(VehicleSeatsTest, TheSeatWorkspotRunsOnlyInTheSeatTakenAndEndsOnce) {
    EXPECT_FALSE(Workspot("MountToVehicle", "OccupantSlots", "seat_front_left")) << "not seated yet";
    ASSERT_TRUE(MountAtOnce(npc_, "seat_front_left"));
    EXPECT_FALSE(Workspot("MountToVehicle", "OccupantSlots", "seat_back_left")) << "another seat";
    EXPECT_FALSE(Workspot("MountToVehicle", "Seats", "seat_front_left")) << "another slot component";
    // The refused calls must leave no trace: the flag turns true only with the accepted call that
    // follows.
    EXPECT_FALSE(SeatOf(*npc_.Get())->workspot);
    EXPECT_TRUE(Workspot("MountToVehicle", "OccupantSlots", "seat_front_left"));
    EXPECT_TRUE(SeatOf(*npc_.Get())->workspot);
    // The answer tells whether a workspot was ended, so a second call gives false. Ending it
    // doesn't free the seat, which takes the facility's "Unmount" below.
    EXPECT_TRUE(Workspot("UnmountFromVehicle", "", ""));
    EXPECT_FALSE(Workspot("UnmountFromVehicle", "", "")) << "already ended";
    EXPECT_TRUE(Mounted(npc_)) << "still in the seat";

    Handle<IScriptable> request = NewObject("gamemountingUnmountingRequest");
    SetProperty(request, "childId", npc_->entityId);
    bool left = false;
    ScriptArgument out = Arg(left);
    ScriptArgument argument = Arg(request);
    ASSERT_TRUE(CallMethod(SeatCalls(), System("GetMountingFacility").Get(), "Unmount", &out, {&argument, 1}));
    EXPECT_TRUE(left);
    EXPECT_FALSE(Mounted(npc_));
    // An id of 0 means no mounted vehicle.
    EXPECT_EQ(MountedVehicleOf(npc_->entityId), EntityID{0});
}

TEST_F(VehicleSeatsTest, ACarGoneTakesItsPassengersOutAndAWreckAndSpeedAreAnswered) {
    // The argument does two jobs: its type picks the type of the result slot, false for a Bool and
    // 0.0f for a Float, and its copy is the variable the call writes to.
    auto ask = [&](const char* name, auto answer) {
        ScriptArgument out = Arg(answer);
        EXPECT_TRUE(CallMethod(SeatCalls(), car_.Get(), name, &out, {}));
        return answer;
    };
    EXPECT_FALSE(ask("IsDestroyed", false));
    SetVehicleDestroyed(car_, true);
    EXPECT_TRUE(ask("IsDestroyed", false));
    // The car moves from Y 20 to 20.2 in a step of 0.02 s, so its speed is 0.2 / 0.02 = 10.
    car_->SetWorldPosition({10, 20.2f, 0, 1});
    StepWorld(0.02f);
    EXPECT_NEAR(ask("GetCurrentSpeed", 0.0f), 10.0f, 0.01f);

    ASSERT_TRUE(MountAtOnce(npc_, "seat_front_left"));
    // The id is read before the handle is dropped. Clearing car_ ends the fixture's own hold on
    // the car, and the following step is what empties the seat.
    RemoveWorldEntity(car_->entityId);
    car_ = {};
    StepWorld(0.016f);
    EXPECT_FALSE(Mounted(npc_));
}

}  // namespace
