/*
 * Turns a script argument, passed as an untyped pointer, into a short text. Each writer casts the
 * pointer to one fixed type and nothing verifies that choice, so the caller must pair writer and
 * argument type correctly. Floats and vector parts go through the same number format and therefore
 * read alike.
 */
#include "tools/gamehost/argument_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/value_types.h"

namespace GameHost::ArgumentText {

std::string Number(float value) {
    char text[32];
    // Six significant digits without trailing zeros: 0.5 gives "0.5" and 1234567 gives
    // "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Entity(void* argument) {
    auto* object = static_cast<Engine::Handle<Engine::IScriptable>*>(argument)->Get();
    auto* entity = dynamic_cast<Engine::Entity*>(object);
    // The cast gives null both for an empty handle and for an object of another class; the uncast
    // pointer tells the two apart.
    if (!entity) return object ? "object" : "none";
    return "entity " + std::to_string(entity->entityId.hash);
}

std::string Float(void* argument) { return Number(*static_cast<float*>(argument)); }

std::string Int(void* argument) { return std::to_string(*static_cast<int32_t*>(argument)); }

std::string Bool(void* argument) { return *static_cast<bool*>(argument) ? "1" : "0"; }

std::string EntityId(void* argument) { return std::to_string(static_cast<Engine::EntityID*>(argument)->hash); }

std::string TweakDBId(void* argument) { return std::to_string(static_cast<Engine::TweakDBID*>(argument)->value); }

std::string Text(void* argument) { return *static_cast<Engine::String*>(argument); }

std::string Name(void* argument) {
    Engine::CName name = *static_cast<Engine::CName*>(argument);
    std::string text = Engine::NamePool::Text(name);
    return text.empty() ? std::to_string(name.hash) : text;
}

std::string Vector4(void* argument) {
    const auto& v = *static_cast<Engine::Vector4*>(argument);
    return Number(v.X) + "," + Number(v.Y) + "," + Number(v.Z) + "," + Number(v.W);
}

std::string Quaternion(void* argument) {
    const auto& q = *static_cast<Engine::Quaternion*>(argument);
    return Number(q.i) + "," + Number(q.j) + "," + Number(q.k) + "," + Number(q.r);
}

}  // namespace GameHost::ArgumentText
