// What a repair asks of the world: a car's dents and glass reset, a vehicle record told from
// others.
#include "platform/engine/vehicle_repair.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// The executor comes from the address table as a plain address and is cast to the type the call
// helpers take.
ScriptExecutor GameExecutor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

class VehicleRepairTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
    }
    // The spawned cars go while the engine still runs; stopping it comes last.
    void TearDown() override {
        ClearWorldEntities();
        StopEngine();
    }

    // The rotation {0, 0, 0, 1} is the identity quaternion, so the car stands unturned.
    static Handle<Entity> Car(Vector4 at) { return SpawnFromRecord(TweakDBIdOf("Vehicle.StandInCar"), at, {0, 0, 0, 1}, ""); }

    // Passes no arguments and no place for a result, so it suits only methods that need neither.
    static void Call(IScriptable* object, const char* method) { EXPECT_TRUE(CallMethod(GameExecutor(), object, method, nullptr, {})); }
};

TEST_F(VehicleRepairTest, ResetsClearTheDentsAndTheBrokenGlass) {
    Handle<Entity> entity = Car({0, 5, 0, 1});
    auto* car = dynamic_cast<VehicleObject*>(entity.Get());
    ASSERT_NE(car, nullptr);
    // Two cells far apart are dented and the whole grid is checked afterwards, so a reset of just
    // a part would fail.
    car->deformation->grid[3] = 0.7f;
    car->deformation->grid[20] = 1.0f;
    car->brokenGlass = {CName("window_f")};
    Call(car, "DestructionResetGrid");
    for (float dent : car->deformation->grid) EXPECT_EQ(dent, 0.0f);
    EXPECT_EQ(car->brokenGlass.size(), 1u) << "the glass has its own reset";
    Call(car, "DestructionResetGlass");
    EXPECT_TRUE(car->brokenGlass.empty());
}

TEST_F(VehicleRepairTest, OnlyAVehiclesRecordIsAVehicleRecord) {
    for (const auto& [name, vehicle] : {std::pair{"Vehicle.StandInCar", true}, {"Character.CitizenRichMaleCasual", false},
                                        {"Vehicle.no_such_car", false}}) {
        // Starts as the opposite of the expected answer, so a call that writes no result fails the
        // comparison.
        bool answer = !vehicle;
        ScriptArgument out = Arg(answer);
        TweakDBID record = TweakDBIdOf(name);
        ScriptArgument arguments[] = {Arg(record)};
        // Without a successful call the answer means nothing, so the ASSERT ends the whole test
        // and not just this name's turn.
        ASSERT_TRUE(CallStatic(GameExecutor(), "gamedataTweakDBInterface", "HasVehicleRecord", &out, arguments)) << name;
        EXPECT_EQ(answer, vehicle) << name;
    }
}

}  // namespace
