#pragma once
// The car lock and the speedometer in a played session: server cars standing in the world under
// their network ids (the plug-in's lookups played by the stand-in world) with the server's lines
// for them, and the player seated in them as the game seats him.
#include <string>

#include "platform/engine/entity.h"
#include "tests/cars/cars_fixture.h"

namespace Cars {

class LockSuite : public CarsSuite {
protected:
    static void SetUpTestSuite();

    // A server car at the place, and its line: flags bit 1 locked, bit 2 keyed; kind "owned",
    // "test", "civil".
    Engine::Handle<Engine::Entity> Car(const std::string& netId, Engine::Vector4 at, int flags, const std::string& kind = "owned",
                                       int uid = 7);
    void CarLine(const std::string& netId, int flags, const std::string& kind = "owned", int uid = 7);
    void Seat(const Engine::Handle<Engine::Entity>& car, const char* seat);
    // Somebody else seated in the car.
    void Rider(const Engine::Handle<Engine::Entity>& car, const char* seat);
    void PlayerAt(Engine::Vector4 at);
    Object Lock() { return System("Vantorel.Vehicles.VantorelCarLock"); }
    bool TryMenu() { return Method<bool>(Lock(), "TryMenu"); }
    void FromPage(const std::string& event, const std::string& payload) {
        Call(Lock(), "OnWeb", Engine::String(event), Engine::String(payload));
    }
    // The focus asks to the page, oldest first.
    std::vector<bool> Focus();
};

}  // namespace Cars
