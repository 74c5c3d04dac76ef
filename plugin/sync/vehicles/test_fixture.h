#pragma once
// A logged-in session with cars: remote and world cars placed in the stand-in world, and what the
// plug-in sent (text commands, car states) read back.
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/build_bytes.h"
#include "platform/engine/game_world.h"
#include "platform/engine/vehicle_functions.h"
#include "platform/engine/vehicle_motion.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "plugin/sync/vehicles/force.h"
#include "plugin/sync/vehicles/wheels.h"
#include "tools/gamehost/vehicle_scripts.h"

namespace Vantorel::Testing {

// What a LocalTransform message carried.
struct SentCarState {
    float x = 0, y = 0, z = 0;
    float speed = 0;
    uint32_t ownerEpoch = 0;
    uint64_t worldCarId = 0;
};

class VehicleTest : public RemoteWorldTest {
protected:
    void SetUp() override {
        RemoteWorldTest::SetUp();
        Engine::RecordVehicleEngineCalls(true);
        VehicleForce::ResetForNewProcess();
        ResetRemoteWheelsCheck();
    }
    void TearDown() override {
        Engine::RestoreExpectedBuildBytes();
        VehicleForce::ResetForNewProcess();
        ResetRemoteWheelsCheck();
        GameHost::CutCarFloor(false);
        Engine::RecordVehicleEngineCalls(false);
        RemoteWorldTest::TearDown();
    }
    // What the engine's vehicle functions were asked during the test.
    Engine::VehicleEngineCallRecord& EngineCalls() { return Engine::VehicleEngineCalls(); }

    // How many log lines begin with the text.
    int Count(const std::string& prefix) {
        int n = 0;
        for (const std::string& line : LogLines()) n += line.starts_with(prefix);
        return n;
    }

    // A car of the remote with that network id (entity id netId + 5000), moving at a velocity.
    Engine::Handle<Engine::VehicleObject> PlaceCar(uint64_t netId, Engine::Vector4 at, Engine::Vector4 velocity = {}) {
        Engine::Handle<Engine::Entity> placed = Place(netId, at, true);
        auto car = Engine::Handle<Engine::VehicleObject>(static_cast<Engine::VehicleObject*>(placed.Get()));
        car->linearVelocity = velocity;
        return car;
    }

    // The text lines (SentTextLine) and car states sent since the last call.
    std::vector<std::string> SentTexts() {
        TakeSent();
        std::vector<std::string> texts;
        texts.swap(texts_);
        return texts;
    }
    std::vector<SentCarState> SentCars() {
        TakeSent();
        std::vector<SentCarState> cars;
        cars.swap(cars_);
        return cars;
    }

private:
    static float F32At(const std::vector<uint8_t>& bytes, size_t at) {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    void TakeSent() {
        for (const Net::SentMessage& message : sockets_.TakeSent()) {
            const std::vector<uint8_t>& b = message.bytes;
            if (std::optional<std::string> text = SentTextLine(message)) texts_.push_back(std::move(*text));
            if (b.size() >= 92 && b[1] == 9) {
                SentCarState s;
                s.x = F32At(b, 4);
                s.y = F32At(b, 8);
                s.z = F32At(b, 12);
                s.speed = F32At(b, 32);
                std::memcpy(&s.ownerEpoch, b.data() + 80, 4);
                std::memcpy(&s.worldCarId, b.data() + 84, 8);
                cars_.push_back(s);
            }
        }
    }
    std::vector<std::string> texts_;
    std::vector<SentCarState> cars_;
};

}  // namespace Vantorel::Testing
