#pragma once
// The dealership's suites: the owned-car system with a catalog, the player entering the showroom
// by the showroom's own entry, and what the world shows of the preview car and the player.
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/cars/cars_fixture.h"

namespace Cars {

inline constexpr const char* kArcher = "Vehicle.v_standard2_archer_hella_player";

class DealerSuite : public CarsSuite {
protected:
    Object Vehicles() { return System("Vantorel.Vehicles.VantorelVehicleSystem"); }
    // The points as "VEH|SHOW|cx|cy|cz|kx|ky|kz|set"; empty for none.
    void Enter(const std::string& points = "") { Call(Vehicles(), "TestDealerEnter", Engine::String(points)); }
    void Web(const std::string& event, const std::string& payload) {
        Call(Vehicles(), "OnWeb", Engine::String(event), Engine::String(payload));
    }
    // "x y z dDistance hHeading record colour" of the preview.
    std::string Preview() { return Method<Engine::String>(Vehicles(), "TestDealerPreview").c_str(); }
    bool InShowroom() { return Method<bool>(Vehicles(), "IsInShowroom"); }
    static std::vector<Engine::Handle<Engine::Entity>> PreviewCars() {
        std::vector<Engine::Handle<Engine::Entity>> cars;
        for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
            for (const Engine::CName& tag : entity->tags) {
                if (tag == Engine::CName("VantorelPreviewCar")) cars.push_back(entity);
            }
        }
        return cars;
    }
    static bool Restricted(const char* restriction) {
        return Engine::HasStatusEffect(Engine::LocalPlayer()->entityId, Engine::TweakDBIdOf(restriction));
    }
};

}  // namespace Cars
