// The scripts' methods that act on remote entities and on the local player's health. The stand-in
// game records each call with its arguments as text; what the real scripts then do to the world
// (spawn effects, health bars) is theirs.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/value_types.h"
#include "platform/win/clock.h"
#include "tools/gamehost/game_scripts.h"

namespace GameHost {
namespace {

using Engine::IScriptable;

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string EntityText(void* argument) {
    auto* object = static_cast<Engine::Handle<IScriptable>*>(argument)->Get();
    auto* entity = dynamic_cast<Engine::Entity*>(object);
    if (!entity) return object ? "object" : "none";
    return "entity " + std::to_string(entity->entityId.hash);
}

std::string FloatText(void* argument) { return Number(*static_cast<float*>(argument)); }

std::string BoolText(void* argument) { return *static_cast<bool*>(argument) ? "1" : "0"; }

std::string EntityIdText(void* argument) { return std::to_string(static_cast<Engine::EntityID*>(argument)->hash); }

std::string Vector4Text(void* argument) {
    const auto& v = *static_cast<Engine::Vector4*>(argument);
    return Number(v.X) + "," + Number(v.Y) + "," + Number(v.Z) + "," + Number(v.W);
}

std::string QuaternionText(void* argument) {
    const auto& q = *static_cast<Engine::Quaternion*>(argument);
    return Number(q.i) + "," + Number(q.j) + "," + Number(q.k) + "," + Number(q.r);
}

using ArgumentText = std::string (*)(void*);

struct RemoteMethod {
    const char* name;
    std::vector<std::string> parameterTypes;
    std::vector<ArgumentText> texts;
};

}  // namespace

void GameScripts::InstallRemoteMethods(Engine::Class* system) {
    const RemoteMethod methods[] = {
        {"StopAICommand", {"handle:gameObject", "handle:IScriptable"}, {&EntityText, &EntityText}},
        {"DestroyTransientEntity", {"entEntityID"}, {&EntityIdText}},
        {"TeleportVehicle", {"handle:entEntity", "Vector4", "Quaternion"}, {&EntityText, &Vector4Text, &QuaternionText}},
        {"RemoteShoot", {"handle:entEntity"}, {&EntityText}},
        {"ApplyRemoteHealth", {"handle:entEntity", "Float", "Float", "Bool"}, {&EntityText, &FloatText, &FloatText, &BoolText}},
        {"ApplyLocalHealth", {"Float", "Float", "Float", "Bool", "Bool"}, {&FloatText, &FloatText, &FloatText, &BoolText, &BoolText}},
        {"ApplyVehiclePush", {"handle:entEntity", "Vector4"}, {&EntityText, &Vector4Text}},
    };
    for (const RemoteMethod& method : methods) {
        std::string name = method.name;
        std::vector<ArgumentText> texts = method.texts;
        Engine::DefineScriptMethod(system, name, {method.parameterTypes, ""},
                                   [this, name, texts](IScriptable* self, void* const* args, void*) {
                                       std::string text;
                                       for (size_t i = 0; i < texts.size(); ++i) {
                                           text += (i == 0 ? "" : "|") + texts[i](args[i]);
                                       }
                                       Record(self, {name, text, Win::SteadyClockNs()});
                                   });
    }
}

}  // namespace GameHost
