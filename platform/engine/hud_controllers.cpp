/*
 * Makes a controller over a widget tree and then raises its "OnInitialize" by name, leaving an
 * empty handle alone. Registration fills the class pointer that the native minimap controller
 * reports as its type, so it has to run before such a controller is asked for it.
 */
#include "platform/engine/hud_controllers.h"

#include "platform/engine/game_methods.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/native_class.h"

namespace Engine {
namespace {

Class* minimapClass = nullptr;

class MinimapContainer final : public InkScreenController {
public:
    Class* GetNativeType() override { return minimapClass; }
};

}  // namespace

Handle<IScriptable> RaiseHudController(std::string_view className, const Handle<InkCompoundWidget>& root) {
    Handle<IScriptable> controller = MakeInkController(className, root);
    if (controller) RaiseMethodByName(controller.Get(), CName("OnInitialize"));
    return controller;
}

void RegisterHudControllerTypes(TypeSystem& types) {
    minimapClass = RegisterNativeClass<MinimapContainer>(types, "gameuiMinimapContainerController", types.GetClass("inkGameController"));
    // The two names are tied in both directions, one call for each.
    types.SetScriptToNative("MinimapContainerController", "gameuiMinimapContainerController");
    types.SetNativeToScript("gameuiMinimapContainerController", "MinimapContainerController");
}

}  // namespace Engine
