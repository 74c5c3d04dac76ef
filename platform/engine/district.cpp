/*
 * Hands a new district name to the map's blackboard and then to the scripts' mappin system; each
 * is skipped when absent, so a missing mappin system still leaves the blackboard updated.
 */
#include "platform/engine/district.h"

#include "platform/engine/blackboard_definitions.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"

namespace Engine {

void EnterDistrict(const std::string& name) {
    if (Handle<Blackboard> map = GlobalBlackboard(CName("UI_MapDef"))) map->SetString(CName("currentLocation"), name);
    Handle<IScriptable> pins = FindScriptableSystem(CName("MappinSystem"));
    if (!pins) return;
    // The script argument needs a string it can point to without const, hence the local copy.
    std::string text = name;
    ScriptArgument argument = Arg(text);
    CallMethod(&ExecuteFunction, pins.Get(), CName("SetCurrentDistrictName"), nullptr, {&argument, 1});
}

}  // namespace Engine
