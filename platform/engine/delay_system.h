#pragma once
// The game's delay system ("DelaySystem" to the scripts, from "GameInstance.GetDelaySystem"):
// "DelayCallback" (callback, delay, isAffectedByTimeDilation) arms a callback object whose
// script method "Call" runs once the delay has passed on the engine's clock (engine_time.h);
// it answers a "DelayID" that "CancelCallback" takes to drop the callback. Due callbacks run at
// a frame's start, in due order (equal times in arming order); one armed while they run waits
// for the next frame. This machine has no time dilation. Game thread only.
namespace Engine {

class GameInstance;
class TypeSystem;

// Host side: a frame starts `seconds` after the last one: the clock moves, the map screens follow
// the pins (map_screens.h), due callbacks run, the events queued on entities are raised
// (entity_events.h), the ink animations move (ink_animations.h), the queued popups attach
// (ink_popups.h) and the menus get their queued events (menu_scenarios.h).
void BeginFrame(double seconds);

// Engine side.
void RegisterDelaySystemTypes(TypeSystem& types);
void CreateDelaySystem(GameInstance& instance);

}  // namespace Engine
