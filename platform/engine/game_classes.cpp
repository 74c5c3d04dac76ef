/*
 * Fills the engine's type system with the classes, enumerations, functions and record types that
 * scripts refer to, then ties native names to script names. RegisterGameClasses is the entrance
 * and lets Register run once per process. Register adds two base classes and the input enumeration
 * itself and leaves the rest to one registration call per subject. The order of those calls
 * matters: a class looks its base up by name while it is being added, so whatever registers the
 * base has to run first.
 */
#include "platform/engine/game_classes.h"

#include <mutex>
#include <utility>

#include "platform/engine/ai_agents.h"
#include "platform/engine/ai_commands.h"
#include "platform/engine/body_switches.h"
#include "platform/engine/npc_stance.h"
#include "platform/engine/ai_controller.h"
#include "platform/engine/appearance.h"
#include "platform/engine/appearance_changer.h"
#include "platform/engine/blackboard_definitions.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/box_world.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/community_density.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/animation_controller.h"
#include "platform/engine/animation_features.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/entity_events.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/game_world.h"
#include "platform/engine/notifications.h"
#include "platform/engine/doors.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/quest_facts.h"
#include "platform/engine/game_time.h"
#include "platform/engine/player_vehicles.h"
#include "platform/engine/population.h"
#include "platform/engine/scene_system.h"
#include "platform/engine/reflection.h"
#include "platform/engine/targeting_system.h"
#include "platform/engine/terminals.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/entity_looks.h"
#include "platform/engine/game_menus.h"
#include "platform/engine/item_appearances.h"
#include "platform/engine/hud_controllers.h"
#include "platform/engine/ink_masks.h"
#include "platform/engine/ink_paths.h"
#include "platform/engine/attachment_slots.h"
#include "platform/engine/equipment_requests.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/hud_entries.h"
#include "platform/engine/inventory_screen.h"
#include "platform/engine/item_anim_wrappers.h"
#include "platform/engine/item_records.h"
#include "platform/engine/ragdoll_events.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/resource_loads.h"
#include "platform/engine/workspots.h"
#include "platform/engine/hit_attacks.h"
#include "platform/engine/ink_animations.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_icons.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/ink_layers.h"
#include "platform/engine/ink_widget_looks.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/input_actions.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/item_drops.h"
#include "platform/engine/main_menu.h"
#include "platform/engine/math_functions.h"
#include "platform/engine/memory.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/physical_destruction.h"
#include "platform/engine/player_events.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/mirror_editor.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/player_items.h"
#include "platform/engine/script_components.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/session_state.h"
#include "platform/engine/slot_component.h"
#include "platform/engine/state_machines.h"
#include "platform/engine/system_requests.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/vehicle_cameras.h"
#include "platform/engine/vehicle_push.h"
#include "platform/engine/vehicle_component.h"
#include "platform/engine/vehicle_component_ps.h"
#include "platform/engine/vehicle_door_use.h"
#include "platform/engine/vehicle_damage.h"
#include "platform/engine/vehicle_glass.h"
#include "platform/engine/vehicle_records.h"
#include "platform/engine/vehicle_repair.h"
#include "platform/engine/vehicle_paint.h"
#include "platform/engine/vehicle_lights.h"
#include "platform/engine/vehicle_engine_state.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_move_system.h"
#include "platform/engine/vehicle_state.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

// A class the engine may have registered already (entities come with the type system, with
// instances of their own) is kept: replacing it would leave its instances of a class no name finds.
Class* AddAbstractClass(const char* name, const char* baseName) {
    // GetClass answers null for a name it does not know, which the test below builds on. The same
    // holds for the base: if it is not registered yet, the new class gets a null base and nothing
    // here reports it, so callers add the base first.
    TypeSystem& types = TypeSystem::Get();
    // A class found here keeps the base it already has; baseName goes unread.
    if (Class* existing = types.GetClass(name)) return existing;
    auto* type = NewTypeObject<AbstractClass>(name, types.GetClass(baseName));
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

// Written for a single run. AddAbstractClass would withstand a repeat because it looks first, but
// the enumeration below is created and registered without such a test, so a second run would hand
// in another object under the same name.
void Register() {
    TypeSystem& types = TypeSystem::Get();
    // The next line looks entEntity up by name as the base of gameObject, so the two cannot change
    // places. IScriptable in turn has to be in the type system before Register starts, since
    // nothing above adds it.
    AddAbstractClass("entEntity", "IScriptable");
    AddAbstractClass("gameObject", "entEntity");
    RegisterPlayerEvents(types);
    RegisterHitAttackTypes(types);
    // An enumeration of 32-bit values; the scripts' declaration of it gives the names.
    auto* actionType = NewTypeObject<EnumType>("gameinputActionType", uint8_t{4});
    // The size given above is in bytes, 4 of them for the 32 bits. The type can be found by its
    // name only from this registration on, so code that looks up gameinputActionType belongs below
    // it.
    types.RegisterType(actionType, types.NextAsyncTypeId());
    RegisterInputActionTypes(types);
    // Not handed the type system, like RegisterWorldFunctions, RegisterEntityIdFunctions and
    // RegisterScriptWorldFunctions below, so the call itself does not show whether it depends on
    // what was registered above.
    RegisterSystemRequestsHandler();
    RegisterWorldFunctions();
    RegisterWorldTypes(types);
    RegisterVehiclePushFunctions(types);
    RegisterBodySwitchFunctions(types);
    RegisterNpcStanceFunctions(types);
    RegisterVehicleStateFunctions(types);
    RegisterMathFunctions(types);
    RegisterEntityIdFunctions();
    RegisterEntityEventTypes(types);
    RegisterScriptSystemTypes(types);
    RegisterDelaySystemTypes(types);
    RegisterStatPoolTypes(types);
    RegisterAICommandTypes(types);
    RegisterAIAgentTypes(types);
    RegisterAIControllerTypes(types);
    RegisterBlackboardTypes(types);
    RegisterCameraSystemTypes(types);
    RegisterVehicleMoveSystemTypes(types);
    RegisterGodModeTypes(types);
    RegisterCommunityDensityTypes(types);
    RegisterDoorTypes(types);
    RegisterQuestFactTypes(types);
    RegisterGameTimeTypes(types);
    RegisterTargetingSystemTypes(types);
    RegisterTerminalTypes(types);
    RegisterPlayerVehicleTypes(types);
    RegisterStatusEffectTypes(types);
    RegisterWorkspotTypes(types);
    RegisterBoxWorldTypes(types);
    RegisterInkTypes(types);
    RegisterInkWidgetLooks(types);
    RegisterInkAnimationTypes(types);
    RegisterInkControllerTypes(types);
    // Looks up inkGameController and makes it the parent of the in-game menu and menu list
    // controllers. The call that registers that class has to stay above this one; otherwise the
    // lookup would give null as the parent.
    RegisterGameMenuTypes(types);
    RegisterSessionStateTypes(types);
    RegisterInkCallbackTypes(types);
    RegisterIconTypes(types);
    RegisterPopupTypes(types);
    RegisterHubMenuTypes(types);
    RegisterInventoryScreenTypes(types);
    RegisterMenuScenarioTypes(types);
    RegisterMirrorEditorTypes(types);
    RegisterInkLayerTypes(types);
    RegisterInputCallbackTypes(types);
    RegisterMainMenuTypes(types);
    RegisterBlackboardDefinitionTypes(types);
    RegisterNotificationTypes(types);
    RegisterReflectionTypes(types);  // after the variant type
    RegisterAnimationFeatureTypes(types);
    RegisterLocomotionTypes(types);
    RegisterAnimationControllerFunctions(types);
    RegisterSlotTypes(types);
    RegisterRecordTypes(types);
    RegisterPlayerItemTypes(types);
    RegisterItemDropTypes(types);
    RegisterHeldWeaponTypes(types);
    RegisterEquipmentRequestTypes(types);
    RegisterItemRecordFunctions(types);
    RegisterPlayerEquipmentTypes(types);
    RegisterRecordFlatTypes(types);
    RegisterVehicleRecordTypes(types);
    RegisterAttachmentSlotTypes(types);
    RegisterItemAppearanceTypes(types);
    RegisterStateMachineTypes(types);
    RegisterPlayerHudTypes(types);
    RegisterAppearanceTypes(types);
    RegisterScriptComponentTypes(types);
    RegisterResourceLoadTypes(types);
    RegisterAppearanceChangerTypes(types);
    RegisterCustomizationTypes(types);
    RegisterCustomizationSystemTypes(types);
    RegisterEntityLookTypes(types);
    RegisterDestructionTypes(types);
    RegisterVehicleComponentPSTypes(types);
    RegisterVehicleComponentTypes(types);
    RegisterVehicleDoorUseTypes(types);
    RegisterVehicleSeatTypes(types);
    RegisterVehicleDamageTypes(types);
    RegisterVehicleGlassTypes(types);
    RegisterVehicleRepairTypes(types);
    RegisterVehiclePaintTypes(types);
    RegisterVehicleLightTypes(types);
    RegisterVehicleEngineTypes(types);
    RegisterVehicleCameraTypes(types);
    RegisterRagdollEventFunctions(types);
    RegisterItemAnimWrapperFunctions(types);
    RegisterPopulationTypes(types);
    RegisterSceneSystemTypes(types);
    RegisterHudEntryTypes(types);
    RegisterInkPathFunctions(types);
    RegisterInkMaskTypes(types);
    RegisterHudControllerTypes(types);
    RegisterScriptWorldFunctions();  // after the classes it names

    // Each pair holds the native name first and the script name second. No prefix rule could
    // replace the table: entEntityID only loses its first three letters, while gameeventsHitEvent
    // turns into gameHitEvent and keeps a prefix.
    const std::pair<const char*, const char*> scriptNames[] = {
        {"entEntity", "Entity"},
        {"gameObject", "GameObject"},
        {"entEntityID", "EntityID"},
        {"gameItemID", "ItemID"},
        {"gameeventsHitEvent", "gameHitEvent"},
        {"gamemountingMountingEvent", "MountingEvent"},
        {"gamemountingUnmountingEvent", "UnmountingEvent"}};
    // Both directions are recorded, one by each setter. Their arguments run in opposite orders,
    // the name to translate from first: for the first pair, SetScriptToNative gets Entity,
    // entEntity and SetNativeToScript gets entEntity, Entity. Both are plain C strings, so a swap
    // would still compile.
    for (auto [native, script] : scriptNames) {
        types.SetScriptToNative(script, native);
        types.SetNativeToScript(native, script);
    }
}

}  // namespace

// Callers that arrive while the first run is still going wait in call_once until it ends, so on
// return the types are there whichever thread registered them. If Register left by an exception,
// the flag would stay unset and the next call would start it again from the top. Register must not
// come back here itself: call_once on a flag whose run is still active can deadlock.
void RegisterGameClasses() {
    static std::once_flag once;
    std::call_once(once, &Register);
}

}  // namespace Engine
