#pragma once
// A car's visual customization component ("vehicleVisualCustomizationComponent", reached through
// the car's "GetVisualCustomizationComponent"): "SetDefaultDecalsEnabled" switches the model's own
// decals, "SetGenericCustomization" paints the body (the record's excluded components and mask,
// the primary and secondary colours as packed numbers, whether the rims take the paint). Game
// thread.
#include <optional>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"

namespace Engine {

class Entity;
class TypeSystem;

struct CarPaint {
    bool defaultDecals = true;
    std::vector<CName> excludedComponents;
    CName mask;
    float primaryColor = 0;
    float secondaryColor = 0;
    bool paintRims = false;
    // How often the generic customization was set up.
    int setups = 0;
};

// Host side: the car's paint as the scripts left it; nothing when they never reached the
// component.
std::optional<CarPaint> CarPaintOf(const Handle<Entity>& vehicle);

void RegisterVehiclePaintTypes(TypeSystem& types);

}  // namespace Engine
