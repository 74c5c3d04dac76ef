/*
 * Keeps at most one inventory screen open, in a single static record of three handles: the
 * screen's controller, the figure's controller and the menu-event dispatcher. Showing closes
 * whatever is open, stores the new handles and then raises the script callbacks in a fixed order;
 * closing empties the record and raises the closing callbacks. The dispatcher is the way back from
 * the scripts: its SpawnEvent can close the hub. RegisterInventoryScreenTypes has to run before a
 * screen is shown, since the dispatcher's class is null until then.
 */
#include "platform/engine/inventory_screen.h"

#include "platform/engine/game_methods.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

Class* dispatcherClass = nullptr;

class MenuEventDispatcher final : public IScriptable {
public:
    Class* GetNativeType() override { return dispatcherClass; }
};

struct OpenScreen {
    Handle<IScriptable> screen;
    Handle<IScriptable> preview;
    Handle<IScriptable> dispatcher;
};

OpenScreen& Open() {
    static OpenScreen open;
    return open;
}

// Ignores every event name but the one compared here.
void SpawnEvent(IScriptable*, StackFrame* frame, void*, IType*) {
    CName eventName;
    frame->ReadArgument(&eventName);
    frame->SkipEndOfArguments();
    if (eventName == CName("OnCloseHubMenu")) ForceCloseHub();
}

}  // namespace

Handle<IScriptable> OpenInventoryScreen() { return Open().screen; }

Handle<IScriptable> OpenInventoryPreview() { return Open().preview; }

void ShowInventoryScreen(const Handle<IScriptable>& userData) {
    CloseInventoryScreen();
    Handle<IScriptable> screen = MakeInkController("gameuiInventoryGameController", MakeHandle<InkCompoundWidget>());
    // By now the previous screen is closed, so a failure here leaves none open.
    if (!screen) return;
    OpenScreen& open = Open();
    open.screen = screen;
    open.preview = MakeInkController("gameuiInventoryPuppetPreviewGameController", MakeHandle<InkCompoundWidget>());
    open.dispatcher = Handle<IScriptable>(MakeHandle<MenuEventDispatcher>());
    CallMethod(&ExecuteFunction, screen.Get(), CName("OpenStandIn"), nullptr, {});
    if (open.preview) RaiseMethodByName(open.preview.Get(), CName("OnInitialize"));
    RaiseMethodByName(screen.Get(), CName("OnInitialize"));
    ScriptArgument dispatcher = Arg(open.dispatcher);
    RaiseMethodByName(screen.Get(), CName("OnSetMenuEventDispatcher"), {&dispatcher, 1});
    // A script argument points at its value, so this copy has to live until the call returns.
    Handle<IScriptable> given = userData;
    ScriptArgument data = Arg(given);
    RaiseMethodByName(screen.Get(), CName("OnSetUserData"), {&data, 1});
}

void CloseInventoryScreen() {
    OpenScreen closing = Open();
    // Cleared before the callbacks, so that a close from within them finds nothing to raise; the
    // local copy keeps the controllers alive until both have run.
    Open() = {};
    if (closing.screen) RaiseMethodByName(closing.screen.Get(), CName("OnUninitialize"));
    if (closing.preview) RaiseMethodByName(closing.preview.Get(), CName("OnUninitialize"));
}

void RegisterInventoryScreenTypes(TypeSystem& types) {
    dispatcherClass = RegisterNativeClass<MenuEventDispatcher>(types, "inkMenuEventDispatcher", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Member, dispatcherClass, "SpawnEvent", &SpawnEvent, {"CName"}, "");
}

}  // namespace Engine
