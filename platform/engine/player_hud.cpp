#include "platform/engine/player_hud.h"

#include "platform/engine/game_system_kit.h"
#include "platform/engine/script_call.h"

namespace Engine {
namespace {

Class* controllerClass = nullptr;

// The HUD of a game instance; no script reaches it.
class PlayerHud final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<PlayerHud>(); }
    Handle<IScriptable> healthBar;
};

void GetRootWidget(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(static_cast<InkGameController*>(context)->root);
}

// The game's scripts define the health bar's class; without them there is none.
Handle<IScriptable> NewHealthBar() {
    Class* type = TypeSystem::Get().GetClass("healthbarWidgetGameController");
    if (!type || !type->IsA(controllerClass) || !type->CanCreateInstances()) return {};
    Handle<IScriptable> bar(type->CreateInstance());
    static_cast<InkGameController*>(bar.Get())->root = Handle<InkCompoundWidget>(
        static_cast<InkCompoundWidget*>(TypeSystem::Get().GetClass("inkCanvas")->CreateInstance()));
    return bar;
}

}  // namespace

Class* InkGameController::GetNativeType() { return controllerClass; }

Handle<IScriptable> PlayerHealthBar() {
    PlayerHud* hud = CurrentSystem<PlayerHud>();
    return hud ? hud->healthBar : Handle<IScriptable>();
}

void ShowPlayerHud() {
    PlayerHud* hud = CurrentSystem<PlayerHud>();
    if (!hud) return;
    hud->healthBar = NewHealthBar();
    if (hud->healthBar) CallMethod(&ExecuteFunction, hud->healthBar.Get(), CName("OnInitialize"), nullptr, {});
}

void RegisterPlayerHudTypes(TypeSystem& types) {
    controllerClass = RegisterNativeClass<InkGameController>(types, "inkGameController", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Member, controllerClass, "GetRootWidget", &GetRootWidget, {}, "handle:inkWidget");
    AddNativeFunction(FunctionKind::Member, controllerClass, "GetRootCompoundWidget", &GetRootWidget, {}, "handle:inkCompoundWidget");
    SystemClass<PlayerHud>() = RegisterNativeClass<PlayerHud>(types, "inkPlayerHud", types.GetClass("gameIGameSystem"));
}

void CreatePlayerHud(GameInstance& instance) { AddGameSystem<PlayerHud>(instance); }

}  // namespace Engine
