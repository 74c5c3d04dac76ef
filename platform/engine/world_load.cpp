/*
 * Finds the mappin system by name and calls its script method that drops the pins; without that
 * system, nothing happens.
 */
#include "platform/engine/world_load.h"

#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"

namespace Engine {

void LoadWorld() {
    Handle<IScriptable> pins = FindScriptableSystem(CName("MappinSystem"));
    if (pins) CallMethod(&ExecuteFunction, pins.Get(), CName("DropAllOnWorldLoad"), nullptr, {});
}

}  // namespace Engine
