/*
 * Answers ray and overlap queries against oriented boxes that the host places in named groups.
 * Script handlers unpack their arguments and call the same query functions as the host, which
 * fetch the group's boxes from the current game instance's system and test them one by one. Each
 * box is turned into a centre, half sizes and world axes at query time, so the cost grows with the
 * number of boxes in the group. Without a game instance, or for a group with no boxes, queries
 * report no hit.
 */
#include "platform/engine/box_world.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <map>
#include <vector>

#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/struct_type.h"

namespace Engine {
namespace {

using Vec = std::array<float, 3>;

// A box with its axes in world space.
struct Oriented {
    Vec centre;
    Vec half;
    std::array<Vec, 3> axes;
};

class SpatialQueriesSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    std::map<uint64_t, std::vector<WorldBox>> boxes;  // by collision group
};

// The scripts' "TraceResult".
struct TraceResult {
    // Laid out for the scripts, position first; RayHit has another field order, so the handler
    // copies field by field.
    Vector4 position;
    bool hit;
};

float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Of(Vector4 v) { return {v.X, v.Y, v.Z}; }

Oriented Orient(const WorldBox& box) {
    Quaternion q = ToQuaternion(box.orientation);
    // Negative half-extents count as their size, since the tests below need half sizes of zero or
    // more.
    return {Of(box.centre),
            {std::abs(box.halfExtents.X), std::abs(box.halfExtents.Y), std::abs(box.halfExtents.Z)},
            {Of(Rotate(q, {1, 0, 0, 0})), Of(Rotate(q, {0, 1, 0, 0})), Of(Rotate(q, {0, 0, 1, 0}))}};
}

// Separating axes of two oriented boxes: their six face normals and the nine cross products.
bool Touch(const Oriented& a, const Oriented& b) {
    // Nearly parallel edges have a cross product close to zero, which separates nothing; the small
    // addition keeps rounding from reporting a false gap there.
    constexpr float kEpsilon = 1e-6f;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kEpsilon;
        }
    }
    // The offset between centres is expressed along a's axes, so that with r the remaining tests
    // need no world coordinates.
    Vec d = Minus(b.centre, a.centre);
    Vec t{Dot(d, a.axes[0]), Dot(d, a.axes[1]), Dot(d, a.axes[2])};
    // The face normals of a. For two aligned boxes of half size 1 with centres 2.1 apart, 2.1 > 1
    // + 1.000003, so they are apart; at a distance of 2 they touch, and touching counts as
    // overlap.
    for (int i = 0; i < 3; ++i) {
        float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        if (std::abs(t[i]) > a.half[i] + rb) return false;
    }
    // The face normals of b, with a's extent projected onto them.
    for (int j = 0; j < 3; ++j) {
        float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + b.half[j]) return false;
    }
    // Cross products of one edge from each box, which catch boxes that pass edge to edge while no
    // face normal separates them.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
            float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// Where along the segment (0 to 1) it enters the box; none when it misses.
bool Enter(const Oriented& box, const Vec& from, const Vec& to, float& at) {
    Vec start = Minus(from, box.centre);
    Vec step = Minus(to, from);
    // Starting from the whole segment, each pair of faces narrows this range. A start inside the
    // box leaves enter at 0.
    float enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
        float s = Dot(start, box.axes[i]);
        float v = Dot(step, box.axes[i]);
        // The segment runs along this pair of faces, so dividing by v is not possible: it lies
        // between them all the way or misses.
        if (std::abs(v) < 1e-12f) {
            if (std::abs(s) > box.half[i]) return false;
            continue;
        }
        // For half size 1 around the origin and a segment from x = -3 to 1, s is -3 and v is 4, so
        // t1 = 0.5 and t2 = 1: it enters at x = -1.
        float t1 = (-box.half[i] - s) / v, t2 = (box.half[i] - s) / v;
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
        if (enter > leave) return false;
    }
    at = enter;
    return true;
}

// The pointer leads into the system's map, so it must not be kept across ClearWorldBoxes.
const std::vector<WorldBox>* BoxesOf(CName group) {
    auto* system = CurrentSystem<SpatialQueriesSystem>();
    if (!system) return nullptr;
    auto found = system->boxes.find(group.hash);
    return found == system->boxes.end() ? nullptr : &found->second;
}

void SyncRaycastByCollisionGroup(IScriptable*, StackFrame* frame, void* result, IType*) {
    Vector4 from{}, to{};
    CName group;
    frame->ReadArgument(&from);
    frame->ReadArgument(&to);
    frame->ReadArgument(&group);
    frame->SkipEndOfArguments();
    RayHit hit = RaycastBoxes(from, to, group);
    if (result) *static_cast<TraceResult*>(result) = {hit.position, hit.hit};
}

void Overlap(IScriptable*, StackFrame* frame, void* result, IType*) {
    WorldBox box;
    CName group;
    // Read in the order of the registered signature: centre, half-extents, angles, group.
    frame->ReadArgument(&box.centre);
    frame->ReadArgument(&box.halfExtents);
    frame->ReadArgument(&box.orientation);
    frame->ReadArgument(&group);
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = OverlapsBoxes(box, group);
}

}  // namespace

Class* SpatialQueriesSystem::GetNativeType() { return SystemClass<SpatialQueriesSystem>(); }

void AddWorldBox(CName collisionGroup, const WorldBox& box) {
    if (auto* system = CurrentSystem<SpatialQueriesSystem>()) system->boxes[collisionGroup.hash].push_back(box);
}

void ClearWorldBoxes() {
    if (auto* system = CurrentSystem<SpatialQueriesSystem>()) system->boxes.clear();
}

RayHit RaycastBoxes(Vector4 from, Vector4 to, CName collisionGroup) {
    const std::vector<WorldBox>* boxes = BoxesOf(collisionGroup);
    RayHit hit;
    if (!boxes) return hit;
    // Enter gives values from 0 to 1, so 2 stands for no hit yet.
    float nearest = 2;
    for (const WorldBox& box : *boxes) {
        float at = 0;
        if (Enter(Orient(box), Of(from), Of(to), at) && at < nearest) nearest = at;
    }
    if (nearest > 1) return hit;
    hit.hit = true;
    hit.position = {from.X + (to.X - from.X) * nearest, from.Y + (to.Y - from.Y) * nearest, from.Z + (to.Z - from.Z) * nearest, 1};
    return hit;
}

bool OverlapsBoxes(const WorldBox& box, CName collisionGroup) {
    const std::vector<WorldBox>* boxes = BoxesOf(collisionGroup);
    if (!boxes) return false;
    Oriented query = Orient(box);
    return std::any_of(boxes->begin(), boxes->end(), [&](const WorldBox& other) { return Touch(query, Orient(other)); });
}

void RegisterBoxWorldTypes(TypeSystem& types) {
    // Types live as long as the process.
    types.RegisterType(new StructType("gameTraceResult", sizeof(TraceResult), alignof(TraceResult),
                                      {{"position", types.GetType("Vector4"), offsetof(TraceResult, position)},
                                       {"hit", types.GetType("Bool"), offsetof(TraceResult, hit)}}),
                       types.NextAsyncTypeId());
    types.SetScriptToNative("TraceResult", "gameTraceResult");
    types.SetNativeToScript("gameTraceResult", "TraceResult");
    Class* system = RegisterGameSystem<SpatialQueriesSystem>(types, "gameSpatialQueriesSystem", "SpatialQueriesSystem",
                                                             "GetSpatialQueriesSystem", "handle:gameSpatialQueriesSystem");
    AddNativeFunction(FunctionKind::Member, system, "SyncRaycastByCollisionGroup", &SyncRaycastByCollisionGroup,
                      {"Vector4", "Vector4", "CName"}, "gameTraceResult");
    AddNativeFunction(FunctionKind::Member, system, "Overlap", &Overlap, {"Vector4", "Vector4", "EulerAngles", "CName"}, "Bool");
}

void CreateSpatialQueriesSystem(GameInstance& instance) { AddGameSystem<SpatialQueriesSystem>(instance); }

}  // namespace Engine
