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
    Handle<IScriptable> itemNotices;
};

// The game's scripts define the health bar's class; without them there is none.
Handle<IScriptable> NewHudController(std::string_view className) {
    Handle<InkCompoundWidget> root(static_cast<InkCompoundWidget*>(TypeSystem::Get().GetClass("inkCanvas")->CreateInstance()));
    return MakeInkController(className, root);
}

}  // namespace

Handle<IScriptable> PlayerHealthBar() {
    PlayerHud* hud = CurrentSystem<PlayerHud>();
    return hud ? hud->healthBar : Handle<IScriptable>();
}

Handle<IScriptable> PlayerQuestTracker() {
    PlayerHud* hud = CurrentSystem<PlayerHud>();
    return hud ? hud->questTracker : Handle<IScriptable>();
}

Handle<IScriptable> PlayerItemNotices() {
    PlayerHud* hud = CurrentSystem<PlayerHud>();
    return hud ? hud->itemNotices : Handle<IScriptable>();
}

void ShowPlayerHud() {
    PlayerHud* hud = CurrentSystem<PlayerHud>();
    if (!hud) return;
    hud->healthBar = NewHudController("healthbarWidgetGameController");
    RaiseMethodByName(hud->healthBar.Get(), "OnInitialize");
    hud->questTracker = NewHudController("QuestTrackerGameController");
    RaiseMethodByName(hud->questTracker.Get(), "OnInitialize");
    hud->itemNotices = NewHudController("ItemsNotificationQueue");
}

void RegisterPlayerHudTypes(TypeSystem& types) {
    SystemClass<PlayerHud>() = RegisterNativeClass<PlayerHud>(types, "inkPlayerHud", types.GetClass("gameIGameSystem"));
}

void CreatePlayerHud(GameInstance& instance) { AddGameSystem<PlayerHud>(instance); }

}  // namespace Engine
