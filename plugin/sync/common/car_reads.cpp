/*
 * Answers small questions about a game object by its class, its script method or its memory.
 * Failures come back as zero or false, so callers need no separate error path.
 */
#include "plugin/sync/common/car_reads.h"

#include <atomic>
#include <cmath>

#include "platform/engine/class_type.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/sync/common/engine_layout.h"

namespace Vantorel {
namespace {

// The cache keeps the class found for one name, which is why each caller below owns its own
// static.
bool IsOfClass(Engine::IScriptable* object, std::atomic<Engine::Class*>& cache, const char* name) {
    Engine::Class* wanted = LookUpClassOnce(cache, name);
    return object && wanted && object->GetType() && object->GetType()->IsA(wanted);
}

}  // namespace

float Length3(Engine::Vector4 v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }

bool IsFinite3(Engine::Vector4 v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

Engine::Vector4 GetCarVelocity(Engine::IScriptable* car) {
    Engine::Vector4 velocity{0, 0, 0, 0};
    if (!car) return velocity;
    Engine::ScriptArgument result = Engine::Arg(velocity);
    // The call writes into `velocity` through `result`, so a failed call or a NaN part must
    // discard whatever was written there.
    if (!CallScriptMethodWith(car, "GetLinearVelocity", &result) || !IsFinite3(velocity)) return {0, 0, 0, 0};
    return velocity;
}

uint8_t EntityAttachState(Engine::IScriptable* entity) {
    EntityAttachment attachment;
    return ReadEntityAttachment(entity, attachment) ? attachment.state : 0;
}

bool IsVehicleObject(Engine::IScriptable* object) {
    static std::atomic<Engine::Class*> type{nullptr};
    return IsOfClass(object, type, "vehicleBaseObject");
}

bool IsGameObject(Engine::IScriptable* object) {
    static std::atomic<Engine::Class*> type{nullptr};
    return IsOfClass(object, type, "gameObject");
}

}  // namespace Vantorel
