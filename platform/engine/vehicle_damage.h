#pragma once
// A car's damage as the scripts set it and read it: parts taken off ("DetachPart" (part), kept in
// the car's `detachedParts` once each), the destruction grid ("SetDestructionGridPointValues"
// (layer, values, accumulate): two layers of 15 values from 0 to 1, which are the dents of the
// car's deformation object, layer 0 first; values beyond 15 or outside 0..1 are cut, a layer
// above 1 changes nothing; accumulate keeps the larger of old and new), and flat tires on a
// wheeled car ("WheeledObject": "ToggleBrokenTire" (index, broken), "IsTireBroken" (index), tires
// 0 to 7). Game thread.
namespace Engine {

class TypeSystem;

inline constexpr unsigned kGridLayerValues = 15;
inline constexpr unsigned kTires = 8;

// After the vehicle classes.
void RegisterVehicleDamageTypes(TypeSystem& types);

}  // namespace Engine
