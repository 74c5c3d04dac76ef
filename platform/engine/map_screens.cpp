/*
 * Runs one frame of updates by calling script methods on the open world map, then the minimap,
 * then the world markers. It keeps no state and looks each of them up anew.
 */
#include "platform/engine/map_screens.h"

#include "platform/engine/player_hud.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"

namespace Engine {
namespace {

void UpdateOpenWorldMap(IScriptable& pins) {
    Handle<IScriptable> map;
    ScriptArgument result = Arg(map);
    // A failed call and a closed map, which leaves the handle null, both end the step quietly.
    if (!CallMethod(&ExecuteFunction, &pins, CName("GetOpenWorldMap"), &result, {}) || !map) return;
    CallMethod(&ExecuteFunction, map.Get(), CName("UpdateStandIn"), nullptr, {});
}

void UpdateHudPins(const Handle<IScriptable>& container) {
    // An absent container is skipped, so the other one is still updated.
    if (container) CallMethod(&ExecuteFunction, container.Get(), CName("UpdatePins"), nullptr, {});
}

}  // namespace

void UpdateMapScreens() {
    Handle<IScriptable> pins = FindScriptableSystem(CName("MappinSystem"));
    if (!pins) return;
    UpdateOpenWorldMap(*pins.Get());
    UpdateHudPins(PlayerMinimap());
    UpdateHudPins(PlayerWorldMarkers());
}

}  // namespace Engine
