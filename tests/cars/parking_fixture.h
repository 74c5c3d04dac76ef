#pragma once
// The garages' and the fuel's suites: a played character among server cars that stand in the
// world under their network ids, which the world vehicles find as the plug-in would.
#include <string>

#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/vehicle_engine_state.h"
#include "platform/engine/world.h"
#include "tests/cars/cars_fixture.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/remotecopies/remote_natives.h"

namespace Cars {

class ParkingSuite : public CarsSuite {
protected:
    // The plug-in's remote-entity lookups exist before the scripts bind their natives.
    static void SetUpTestSuite() {
        Engine::StartEngine();
        ScriptFace::RegisterNetworkStandIn();
        RemoteCopies::AddRemoteLookups();
        StartSuite("tests/cars/probes");
    }

    void SetUp() override {
        CarsSuite::SetUp();
        Engine::ForgetVehicleEngineStates();
    }

    Object Garage() { return System("Vantorel.Vehicles.VantorelGarageSystem"); }
    Object Fuel() { return System("Vantorel.Vehicles.VantorelFuelSystem"); }
    Object WorldCars() { return System("Vantorel.Network.Managers.VantorelWorldVehicles"); }

    // A server car standing there, told to the world vehicles with the flags (bit 1 locked,
    // 2 keyed) and kind.
    Engine::Handle<Engine::Entity> Car(const std::string& netId, Engine::Vector4 at, int flags, const std::string& kind = "owned") {
        Engine::Handle<Engine::Entity> car =
            Engine::SpawnFromRecord(Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"), at, {0, 0, 0, 1}, netId);
        Engine::StepWorld(0.016f);
        Bundle().CallNetVoid("OnSyncPacket", Engine::String("WV|" + netId + "|7|NC-" + netId + "|" + std::to_string(flags) + "|" + kind + "|"));
        return car;
    }
    void PlayerAt(Engine::Vector4 at) { Engine::LocalPlayer()->SetWorldPosition(at); }
    // The world vehicles keep the player in that car's seat.
    void SeatIn(const std::string& netId, bool driving) { Call(WorldCars(), "TestParkingSeat", Engine::String(netId), driving); }
    std::string GarageHint() { return Method<Engine::String>(Garage(), "TestParkingHint").c_str(); }
    std::string FuelHint() { return Method<Engine::String>(Fuel(), "TestParkingHint").c_str(); }
    Lines CarsLog() { return Bundle().TaggedLogs("[cars] "); }
    // The last page focus asked for; empty when none was.
    std::optional<bool> LastFocus() {
        std::vector<ScriptVM::RecordedCall> calls = Bundle().CallsOf("VantorelUI_SetFocus");
        if (calls.empty()) return std::nullopt;
        return calls.back().arguments.at(0).get<bool>();
    }
    // E pressed and let go.
    void PressE() {
        Engine::RaiseKeyInput(kE, true);
        Key(kE);
    }
};

}  // namespace Cars
