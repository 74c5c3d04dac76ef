#pragma once
// A car model's glass panes and their breaking. The host describes a record's panes (up to 16:
// a threshold, the destruction grid cells 0 to 15 that break it, its component); the scripts read
// them by record ("VehicleGlassPaneCount", and per pane "VehicleGlassPaneThreshold",
// "VehicleGlassPaneCells", "VehicleGlassPaneComponent": 0, empty or None past the panes). The
// game raises "OnGridDestruction" on a car's vehicle component with a
// "VehicleGridDestructionEvent" whose "state" holds the 16 grid values. A
// "VehicleGlassDestructionEvent" raised on a car (its "componentName") breaks that pane: the car
// keeps the component in `brokenGlass` once. Game thread.
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

class Entity;
class TypeSystem;

inline constexpr unsigned kGlassPanes = 16;
inline constexpr unsigned kGridStateValues = 16;

struct GlassPane {
    float threshold = 0;
    std::vector<int32_t> cells;
    CName component;
};

// Host side: the record's panes, replacing earlier ones; those past 16 are dropped.
void DescribeVehicleGlass(TweakDBID record, std::vector<GlassPane> panes);
// Host side: the game's grid event on the car's vehicle component; false for a car without one.
bool RaiseGridDestruction(const Handle<Entity>& vehicle, const std::vector<float>& state);

// After RegisterVehicleComponentTypes.
void RegisterVehicleGlassTypes(TypeSystem& types);

}  // namespace Engine
