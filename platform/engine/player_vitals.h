#pragma once
// The local player's vitals as the game's player state machine keeps them: the "Vitals" value of
// his "PlayerStateMachine" blackboard (the scripts' "gamePSMVitals": Alive 0, Dead 1, Resurrect 2).
// A hit takes its damage from the health pool: nothing with the Invulnerable god mode, down to 1
// at most with Immortal, else down to 0, where the player dies: "Vitals" Dead, the board's
// "DisplayDeathMenu" true, and the in-game menu's controller hears "OnDisplayDeathMenu" (true) by
// name; the game's own body of it asks for the death menu on the next frames (its delay event's
// "OnDeathScreenDelayEvent", then the menu scenario's "OnShowDeathMenu").
// Each frame the machine asks its state's decision by name, so that the scripts' wrappers answer:
// Dead asks "DeathDecisionsWithResurrection.ToResurrect" and enters the resurrect on true;
// Resurrect asks "ResurrectDecisions.ToDeath" and falls back to Dead on true, else the resurrect
// is done: "ResurrectEvents.OnExit" raised, health full, "Vitals" Alive. Game thread.
#include <cstdint>

namespace Engine {

enum class Vitals : int32_t { Alive = 0, Dead = 1, Resurrect = 2 };

// Host side: a hit of that much health (per cent) on the local player; nothing without one.
void HitLocalPlayer(float damage);
// Alive without a local player.
Vitals LocalPlayerVitals();
// Engine side: once a frame.
void StepPlayerVitals();

}  // namespace Engine
