// What a repair and the look at a car ask of the world: the object in the camera's sight, a car's
// dents and glass reset, a vehicle record told from others.
#include "platform/engine/vehicle_repair.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

ScriptExecutor GameExecutor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

class VehicleRepairTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        SetCameraPosition({0, 0, 1.6f, 1});
        SetCameraForward({0, 1, 0, 0});
    }
    void TearDown() override {
        ClearWorldEntities();
        StopEngine();
    }

    static Handle<Entity> Car(Vector4 at) { return SpawnFromRecord(TweakDBIdOf("Vehicle.StandInCar"), at, {0, 0, 0, 1}, ""); }

    static Handle<IScriptable> LookAt(const Handle<Entity>& instigator) {
        Handle<IScriptable> system;
        ScriptArgument out = Arg(system);
        ScriptGameInstance instance{CurrentGameInstance()};
        ScriptArgument game[] = {Arg(instance)};
        EXPECT_TRUE(CallStatic(GameExecutor(), "ScriptGameInstance", "GetTargetingSystem", &out, game));
        Handle<IScriptable> seen;
        ScriptArgument answer = Arg(seen);
        Handle<IScriptable> who(instigator.Get());
        bool no = false;
        ScriptArgument arguments[] = {Arg(who), Arg(no), Arg(no)};
        EXPECT_TRUE(CallMethod(GameExecutor(), system.Get(), "GetLookAtObject", &answer, arguments));
        return seen;
    }

    static void Call(IScriptable* object, const char* method) { EXPECT_TRUE(CallMethod(GameExecutor(), object, method, nullptr, {})); }
};

TEST_F(VehicleRepairTest, TheCameraLooksAtTheNearestObjectInItsSightAndNeverAtTheInstigator) {
    Handle<Entity> player = SpawnFromRecord(TweakDBIdOf("Character.CitizenRichMaleCasual"), {0, 1, 0, 1}, {0, 0, 0, 1}, "");
    Handle<Entity> far = Car({0.5f, 30, 0.5f, 1});
    Handle<Entity> near = Car({-1, 8, 0.5f, 1});
    Car({6, 5, 0.5f, 1});   // beside the line of sight
    Car({0, -5, 0.5f, 1});  // behind the camera
    EXPECT_EQ(LookAt(player).Get(), near.Get());
    RemoveWorldEntity(near->entityId);
    EXPECT_EQ(LookAt(player).Get(), far.Get());
    SetCameraForward({1, 0, 0, 0});
    EXPECT_EQ(LookAt(player).Get(), nullptr) << "nothing to the east";
}

TEST_F(VehicleRepairTest, ResetsClearTheDentsAndTheBrokenGlass) {
    Handle<Entity> entity = Car({0, 5, 0, 1});
    auto* car = dynamic_cast<VehicleObject*>(entity.Get());
    ASSERT_NE(car, nullptr);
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
        bool answer = !vehicle;
        ScriptArgument out = Arg(answer);
        TweakDBID record = TweakDBIdOf(name);
        ScriptArgument arguments[] = {Arg(record)};
        ASSERT_TRUE(CallStatic(GameExecutor(), "gamedataTweakDBInterface", "HasVehicleRecord", &out, arguments)) << name;
        EXPECT_EQ(answer, vehicle) << name;
    }
}

}  // namespace
