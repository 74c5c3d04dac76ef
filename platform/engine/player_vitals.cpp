/*
 * Applies hits to the local player and moves him through death and resurrect. Nothing is kept here
 * between calls: each entry point finds the player and his blackboard again and works on the
 * values there. HitLocalPlayer lowers the health pool and calls Die when it is empty;
 * StepPlayerVitals then leaves Dead or Resurrect by asking script decisions on newly made state
 * objects. The step does nothing for a living player, so a death starts from a hit.
 */
#include "platform/engine/player_vitals.h"

#include <algorithm>

#include "platform/engine/blackboards.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/state_machines.h"

namespace Engine {
namespace {

const CName kVitals("Vitals");
const CName kDisplayDeathMenu("DisplayDeathMenu");

Handle<Blackboard> StatesOf(const Handle<PlayerPuppet>& player) { return LocalBlackboard(player->entityId, CName(kPlayerStateMachine)); }

void SetVitals(Blackboard& states, Vitals vitals) { states.SetInt(kVitals, static_cast<int32_t>(vitals)); }

void Die(const Handle<PlayerPuppet>& player) {
    Handle<Blackboard> states = StatesOf(player);
    if (!states) return;
    SetVitals(*states.Get(), Vitals::Dead);
    // The flag is an integer on the board, 1 for true; a script's SetBool to false reads back as
    // 0.
    states->SetInt(kDisplayDeathMenu, 1);
    bool show = true;
    ScriptArgument argument = Arg(show);
    RaiseMethodByName(CurrentInGameMenu().Get(), CName("OnDisplayDeathMenu"), {&argument, 1});
}

// The state's decision of that class and name, as the scripts answer it; false where no loaded
// script declares it.
bool Decide(const char* state, const char* decision, const Handle<PlayerPuppet>& player) {
    // Each question gets a new state object and context, so nothing a script stores in their
    // fields lasts until the next frame's question.
    Handle<IScriptable> object = NewState(state);
    if (!object) return false;
    Handle<IScriptable> context = NewStateContext();
    Handle<IScriptable> scriptInterface = NewStateScriptInterface(Handle<IScriptable>(player), Handle<IScriptable>(player));
    ScriptArgument arguments[] = {Arg(context), Arg(scriptInterface)};
    bool answer = false;
    ScriptArgument result = Arg(answer);
    // The call writes into "answer", so it has to stand left of the "&&"; a call that fails counts
    // as false.
    return CallMethod(&ExecuteFunction, object.Get(), CName(decision), &result, arguments) && answer;
}

void FinishResurrect(const Handle<PlayerPuppet>& player, Blackboard& states) {
    Handle<IScriptable> state = NewState("ResurrectEvents");
    Handle<IScriptable> context = NewStateContext();
    Handle<IScriptable> scriptInterface = NewStateScriptInterface(Handle<IScriptable>(player), Handle<IScriptable>(player));
    ScriptArgument arguments[] = {Arg(context), Arg(scriptInterface)};
    // Health and "Vitals" are set before "OnExit" runs, so a script's wrapper of it already meets
    // a living player with a full pool.
    SetStatPoolPercent(player->entityId, StatPool::Health, 100);
    SetVitals(states, Vitals::Alive);
    RaiseMethodByName(state.Get(), CName("OnExit"), arguments);
}

}  // namespace

void HitLocalPlayer(float damage) {
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!player || damage <= 0 || HasGodMode(player->entityId, GodMode::Invulnerable)) return;
    if (LocalPlayerVitals() != Vitals::Alive) return;
    // The floor is the lower of 1 and the present health, so a hit never raises the pool: Immortal
    // at 40 with damage 500 ends at 1, at 0.5 with damage 10 stays at 0.5.
    float floor = HasGodMode(player->entityId, GodMode::Immortal) ? std::min(1.0f, StatPoolPercent(player->entityId, StatPool::Health)) : 0.0f;
    float health = std::max(floor, StatPoolPercent(player->entityId, StatPool::Health) - damage);
    SetStatPoolPercent(player->entityId, StatPool::Health, health);
    if (health <= 0) Die(player);
}

Vitals LocalPlayerVitals() {
    Handle<PlayerPuppet> player = LocalPlayer();
    Handle<Blackboard> states = player ? StatesOf(player) : Handle<Blackboard>();
    return states ? static_cast<Vitals>(states->GetInt(kVitals)) : Vitals::Alive;
}

// Makes at most one transition a call, so a resurrect entered in one frame is judged in the next
// at the earliest.
void StepPlayerVitals() {
    Handle<PlayerPuppet> player = LocalPlayer();
    Handle<Blackboard> states = player ? StatesOf(player) : Handle<Blackboard>();
    if (!states) return;
    switch (static_cast<Vitals>(states->GetInt(kVitals))) {
    case Vitals::Alive:
        return;
    case Vitals::Dead:
        if (Decide("DeathDecisionsWithResurrection", "ToResurrect", player)) SetVitals(*states.Get(), Vitals::Resurrect);
        return;
    case Vitals::Resurrect:
        // Asked before the pool is refilled, so the decision sees the health that the death left,
        // which is 0 unless something else raised it.
        if (Decide("ResurrectDecisions", "ToDeath", player)) {
            SetVitals(*states.Get(), Vitals::Dead);
            return;
        }
        FinishResurrect(player, *states.Get());
        return;
    }
}

}  // namespace Engine
