/*
 * Holds the one open single-player menu and answers the scripts' native calls about it. Opening
 * makes the controller, its root and its handler, then raises the script methods, during which the
 * scripts call back to add items. The host reads the items and root from the same object until the
 * menu is closed or dropped. Registration must come before the first opening, as it sets the
 * controller's class.
 */
#include "platform/engine/main_menu.h"

#include "platform/engine/array_type.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/system_requests.h"

namespace Engine {
namespace {

class MenuController final : public InkScreenController {
public:
    Class* GetNativeType() override;
    Handle<SystemRequestsHandler> handler;
    std::vector<MenuItem> items;
    bool preGame = true;
};

Class* controllerClass = nullptr;
Handle<MenuController> openMenu;

// The cast is unchecked; it holds because the natives that use it are registered on the
// controller's class alone.
MenuController& MenuOf(IScriptable* context) { return *static_cast<MenuController*>(context); }

void GetSystemRequestsHandler(IScriptable* context, StackFrame* frame, void* result, IType*) {
    // The end of the arguments must be passed even when there are none, or the script would go on
    // from the wrong place. The result pointer may be null and is tested before the write.
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(MenuOf(context).handler);
}

void AddMenuItem(IScriptable* context, StackFrame* frame, void*, IType*) {
    String label;
    CName action;
    // Arguments come off the frame in the order registered below, "String" and then "CName"; the
    // two must change together.
    frame->ReadArgument(&label);
    frame->ReadArgument(&action);
    frame->SkipEndOfArguments();
    MenuOf(context).items.push_back({label, action});
}

void IsPreGameNative(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // The answer is that of the open menu, whichever handler is asked, so a handler a script has
    // kept reports false once the menu is closed.
    if (result) *static_cast<bool*>(result) = IsPreGame();
}

// The save names as the scripts' array of strings.
void CallWithSaves(IScriptable* menu, const std::vector<std::string>& saves) {
    auto* arrayType = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:String"));
    ArrayValue names{};
    // The array gets its full size first, so that the loop assigns to existing elements. With no
    // saves it stays empty and the method is still raised.
    arrayType->Resize(&names, static_cast<uint32_t>(saves.size()));
    for (uint32_t i = 0; i < saves.size(); ++i) *static_cast<String*>(arrayType->At(&names, i)) = saves[i];
    ScriptArgument argument{arrayType, &names};
    RaiseMethodByName(menu, "OnSavesForLoadReady", {&argument, 1});
    // A plain ArrayValue does not release its elements itself, so this must follow the call that
    // reads them.
    arrayType->Destruct(&names);
}

}  // namespace

Class* MenuController::GetNativeType() { return controllerClass; }

void OpenSingleplayerMenu(const std::vector<std::string>& saves, bool preGame) {
    openMenu = MakeHandle<MenuController>();
    openMenu->preGame = preGame;
    openMenu->root = Handle<InkCompoundWidget>(static_cast<InkCompoundWidget*>(TypeSystem::Get().GetClass("inkCanvas")->CreateInstance()));
    openMenu->handler = MakeHandle<SystemRequestsHandler>();
    // The root and handler are set by now because the scripts may ask for them while they list
    // their items; openMenu is set too, so "IsPreGame" already answers.
    RaiseMethodByName(openMenu.Get(), "PopulateMenuItemList");
    CallWithSaves(openMenu.Get(), saves);
}

void CloseSingleplayerMenu() {
    // Emptying openMenu before the method is raised makes IsPreGame false during "OnUninitialize",
    // while the local handle keeps the controller alive until it returns.
    Handle<MenuController> menu = std::move(openMenu);
    openMenu = {};
    if (!menu) return;
    RaiseMethodByName(menu.Get(), "OnUninitialize");
}

void DropSingleplayerMenu() { openMenu = {}; }

bool IsPreGame() { return openMenu && openMenu->preGame; }

std::vector<MenuItem> SingleplayerMenuItems() { return openMenu ? openMenu->items : std::vector<MenuItem>{}; }

Handle<InkWidget> SingleplayerMenuRoot() { return openMenu ? Handle<InkWidget>(openMenu->root) : Handle<InkWidget>(); }

void RegisterMainMenuTypes(TypeSystem& types) {
    // Both classes looked up here, the game controller and the requests handler, must already be
    // registered.
    controllerClass = RegisterNativeClass<MenuController>(types, "SingleplayerMenuGameController", types.GetClass("inkGameController"));
    AddNativeFunction(FunctionKind::Member, controllerClass, "GetSystemRequestsHandler", &GetSystemRequestsHandler, {},
                      "handle:inkISystemRequestsHandler");
    AddNativeFunction(FunctionKind::Member, controllerClass, "AddMenuItem", &AddMenuItem, {"String", "CName"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkISystemRequestsHandler"), "IsPreGame", &IsPreGameNative, {}, "Bool");
}

}  // namespace Engine
