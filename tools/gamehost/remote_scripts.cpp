// The scripts' methods that act on remote entities and on the local player's health. The stand-in
// game records each call with its arguments as text; what the real scripts then do to the world
// (effects, health bars) is theirs, apart from what copies need to exist and stop: an entity is
// really deleted, and an AI command really cancelled.
#include "platform/engine/ai_commands.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/world.h"
#include "platform/win/clock.h"
#include "tools/gamehost/argument_text.h"
#include "tools/gamehost/game_scripts.h"
#include "tools/gamehost/vehicle_scripts.h"

namespace GameHost {
namespace {

using Engine::IScriptable;
namespace Text = ArgumentText;

void DestroyEntity(IScriptable*, void* const* args, void*) {
    Engine::RemoveWorldEntity(*static_cast<Engine::EntityID*>(args[0]));
}

void StopCommand(IScriptable*, void* const* args, void*) {
    auto* command = dynamic_cast<Engine::AICommand*>(static_cast<Engine::Handle<IScriptable>*>(args[1])->Get());
    if (command) Engine::CancelCommand(*command);
}

}  // namespace

std::vector<GameScripts::Method> GameScripts::RemoteMethods() {
    return {
        {"StopAICommand", {"handle:gameObject", "handle:IScriptable"}, {&Text::Entity, &Text::Entity}, "", &StopCommand},
        {"DestroyTransientEntity", {"entEntityID"}, {&Text::EntityId}, "", &DestroyEntity},
        {"RemoteShoot", {"handle:entEntity"}, {&Text::Entity}, "", {}},
        {"ApplyRemoteHealth", {"handle:entEntity", "Float", "Float", "Bool"}, {&Text::Entity, &Text::Float, &Text::Float, &Text::Bool}, "", {}},
        {"ApplyLocalHealth", {"Float", "Float", "Float", "Bool", "Bool"}, {&Text::Float, &Text::Float, &Text::Float, &Text::Bool, &Text::Bool}, "", {}},
        {"ApplyVehiclePush", {"handle:entEntity", "Vector4"}, {&Text::Entity, &Text::Vector4}, "", {}},
    };
}

void GameScripts::Define(Engine::Class* system, const Method& method) {
    std::string name = method.name;
    auto texts = method.texts;
    auto act = method.act;
    uint64_t* count = &CountOf(name);
    Engine::DefineScriptMethod(system, name, {method.parameterTypes, method.resultType},
                               [this, name, texts, act, count](IScriptable* self, void* const* args, void* result) {
                                   // Written before the method acts, which may change what an argument shows.
                                   std::string text;
                                   if (WantsText(*count)) {
                                       for (size_t i = 0; i < texts.size(); ++i) text += (i == 0 ? "" : "|") + texts[i](args[i]);
                                   }
                                   if (act) act(self, args, result);
                                   Record(self, *count, {name, text, Win::SteadyClockNs()});
                               });
}

void GameScripts::InstallRemoteMethods(Engine::Class* system) {
    for (const Method& method : RemoteMethods()) Define(system, method);
    for (const Method& method : WorldMethods()) Define(system, method);
    for (const Method& method : VehicleScriptMethods()) Define(system, method);
}

}  // namespace GameHost
