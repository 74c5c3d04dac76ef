#pragma once
// The owned-car system driven by server texts, key releases and ticks: its cars as the probes read
// them, the top popup's and the garage page's visible texts, and clicks on them.
#include <string>

#include "platform/engine/ink_widgets.h"
#include "tests/cars/cars_fixture.h"

namespace Cars {

class CoreSuite : public CarsSuite {
protected:
    Object Vehicles() { return System("Vantorel.Vehicles.VantorelVehicleSystem"); }
    // "state|plate|record|own|color"; empty for a car the player does not have.
    std::string Car(int32_t uid) { return Method<Engine::String>(Vehicles(), "TestCoreCar", uid).c_str(); }
    bool MenuOpen() { return Method<bool>(Vehicles(), "IsMenuOpen"); }
    // A message of its own, so that the next one shows as new.
    void MarkMessages() { Call(System("Vantorel.Rp.VantorelRpSystem"), "Notify", Engine::String("-"), 1.0f); }

    // The top popup's canvas; null without one.
    static Engine::InkWidget* Popup();
    // The visible texts less the random link caption on a panel's bottom edge.
    static Lines Texts(Engine::InkWidget* root);
    static bool Shows(Engine::InkWidget* root, const std::string& text);
    static void Click(Engine::InkWidget* root, const std::string& name);
};

}  // namespace Cars
