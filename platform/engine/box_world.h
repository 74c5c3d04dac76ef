#pragma once
// The world's collision as the scripts query it: a set of oriented boxes, each in a collision
// group ("Static", "Terrain", "Dynamic", "Destructible", ...), that the host places. The spatial
// queries system ("SpatialQueriesSystem", from "GameInstance.GetSpatialQueriesSystem") answers
// "SyncRaycastByCollisionGroup" with the first point where the segment from -> to enters a box of
// the group ("TraceResult": hit and position; a start inside a box hits there) and "Overlap"
// with whether an oriented box (centre, half-extents, Euler angles in degrees) touches any box of
// the group. Each game instance has its own boxes. Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

struct WorldBox {
    Vector4 centre{0, 0, 0, 1};
    Vector4 halfExtents{0, 0, 0, 0};
    EulerAngles orientation{0, 0, 0};
};

// Host side; nothing without a game instance.
void AddWorldBox(CName collisionGroup, const WorldBox& box);
void ClearWorldBoxes();

// The queries themselves, as the system answers them (false: no game instance).
struct RayHit {
    bool hit = false;
    Vector4 position{0, 0, 0, 0};
};
RayHit RaycastBoxes(Vector4 from, Vector4 to, CName collisionGroup);
bool OverlapsBoxes(const WorldBox& box, CName collisionGroup);

void RegisterBoxWorldTypes(TypeSystem& types);
void CreateSpatialQueriesSystem(GameInstance& instance);

}  // namespace Engine
