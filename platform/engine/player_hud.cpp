/*
 * Puts the HUD's script controllers on a system of the current game instance and hands them out
 * from there. ShowPlayerHud makes the five controllers and stores their handles on that system,
 * and the public getters read them back through HudPart. CreatePlayerHud has to have added the
 * system to the instance first: without it, showing does nothing and the getters give empty
 * handles.
 */
#include "platform/engine/player_hud.h"

#include "platform/engine/game_methods.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/ink_controllers.h"

namespace Engine {
namespace {

// The HUD of a game instance; no script reaches it.
class PlayerHud final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<PlayerHud>(); }
    Handle<IScriptable> healthBar;
    Handle<IScriptable> questTracker;
    Handle<IScriptable> minimap;
    Handle<IScriptable> worldMarkers;
    Handle<IScriptable> itemNotices;
};

// The game's scripts define the health bar's class; without them there is none.
Handle<IScriptable> NewHudController(std::string_view className) {
    // The cast is unchecked: it relies on "inkCanvas" being a class whose instances are
    // InkCompoundWidget objects.
    Handle<InkCompoundWidget> root(static_cast<InkCompoundWidget*>(TypeSystem::Get().GetClass("inkCanvas")->CreateInstance()));
    return MakeInkController(className, root);
}

// A part of the current game instance's HUD; empty without one.
Handle<IScriptable> HudPart(Handle<IScriptable> PlayerHud::*part) {
    PlayerHud* hud = CurrentSystem<PlayerHud>();
    // The member pointer picks the field, so one null check serves all five getters.
    return hud ? hud->*part : Handle<IScriptable>();
}

}  // namespace

Handle<IScriptable> PlayerHealthBar() { return HudPart(&PlayerHud::healthBar); }

Handle<IScriptable> PlayerQuestTracker() { return HudPart(&PlayerHud::questTracker); }

Handle<IScriptable> PlayerMinimap() { return HudPart(&PlayerHud::minimap); }

Handle<IScriptable> PlayerWorldMarkers() { return HudPart(&PlayerHud::worldMarkers); }

Handle<IScriptable> PlayerItemNotices() { return HudPart(&PlayerHud::itemNotices); }

void ShowPlayerHud() {
    PlayerHud* hud = CurrentSystem<PlayerHud>();
    if (!hud) return;
    // Assigning replaces the handle from an earlier spawn. It happens before "OnInitialize" is
    // raised, so code running in that call already finds the new controller through
    // PlayerHealthBar.
    hud->healthBar = NewHudController("healthbarWidgetGameController");
    RaiseMethodByName(hud->healthBar.Get(), "OnInitialize");
    hud->questTracker = NewHudController("QuestTrackerGameController");
    RaiseMethodByName(hud->questTracker.Get(), "OnInitialize");
    hud->minimap = NewHudController("MinimapContainerController");
    hud->worldMarkers = NewHudController("WorldMappinsContainerController");
    hud->itemNotices = NewHudController("ItemsNotificationQueue");
}

void RegisterPlayerHudTypes(TypeSystem& types) {
    // Fills the class slot that GetNativeType reads. The base is looked up by name, so
    // "gameIGameSystem" must be registered earlier.
    SystemClass<PlayerHud>() = RegisterNativeClass<PlayerHud>(types, "inkPlayerHud", types.GetClass("gameIGameSystem"));
}

void CreatePlayerHud(GameInstance& instance) { AddGameSystem<PlayerHud>(instance); }

}  // namespace Engine
