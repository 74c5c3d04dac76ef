/*
 * Opens and closes the hub menu by driving script objects and remembering two of them: the
 * scenario, which decides the screen, and the frame around it. An open scenario handle is what
 * counts as an open hub. Events from the scripts and calls from the host meet in one opening
 * routine, which lets the scenario redirect the request before the inventory is shown. Closing
 * drops both handles and clears the menu flag.
 */
#include "platform/engine/hub_menu.h"

#include <cstddef>

#include "platform/engine/blackboard_definitions.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/inventory_screen.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

Class* startClass = nullptr;
Class* closeClass = nullptr;

class StartHubMenu final : public IScriptable {
public:
    Class* GetNativeType() override { return startClass; }
    CName startMenu;
    Handle<IScriptable> userData;
};

class ForceCloseHubMenu final : public IScriptable {
public:
    Class* GetNativeType() override { return closeClass; }
};

// The open hub's scenario; null while the hub is closed.
Handle<IScriptable>& OpenScenario() {
    static Handle<IScriptable> scenario;
    return scenario;
}

// The open hub's frame.
Handle<IScriptable>& OpenFrame() {
    static Handle<IScriptable> frame;
    return frame;
}

void SetInMenu(bool inMenu) {
    Handle<Blackboard> board = GlobalBlackboard(CName("UI_SystemDef"));
    if (board) board->SetInt(CName("IsInMenu"), inMenu ? 1 : 0);
}

void ShowFrame() {
    Handle<IScriptable> frame = MakeInkController("MenuHubGameController", MakeHandle<InkCompoundWidget>());
    // Stored before the null check, so a frame that could not be made also replaces the one from
    // an earlier opening.
    OpenFrame() = frame;
    if (!frame) return;
    // OpenStandIn runs ahead of OnInitialize, so the scripts' initialisation finds whatever it has
    // set up.
    CallMethod(&ExecuteFunction, frame.Get(), CName("OpenStandIn"), nullptr, {});
    RaiseMethodByName(frame.Get(), CName("OnInitialize"));
}

// The world map's controller over a fresh root, handed the user data (the point to centre on).
void OpenWorldMap(Handle<IScriptable> userData) {
    Handle<IScriptable> map = MakeInkController("WorldMapMenuGameController", MakeHandle<InkCompoundWidget>());
    if (!map) return;
    ScriptArgument argument = Arg(userData);
    // No handle to the map is stored here; after the return it lives only if something else took a
    // reference.
    CallMethod(&ExecuteFunction, map.Get(), CName("OpenStandIn"), nullptr, {&argument, 1});
}

void Open(CName screen, const Handle<IScriptable>& userData) {
    Class* scenarioClass = TypeSystem::Get().GetClass("MenuScenario_HubMenu");
    // Without the scenario class nothing has changed yet: the hub stays as it was and the menu
    // flag is untouched.
    if (!scenarioClass) return;
    Handle<IScriptable> scenario(scenarioClass->CreateInstance());
    // Stored before OnOpenMenu is raised, because HubMenuScreen asks the stored scenario, both
    // from within that call and for the check at the end.
    OpenScenario() = scenario;
    SetInMenu(true);
    ShowFrame();
    ScriptArgument argument = Arg(screen);
    RaiseMethodByName(scenario.Get(), CName("OnOpenMenu"), {&argument, 1});
    // This tests the screen asked for, while the inventory check below tests the one the scenario
    // settled on. A request for "world_map" that is redirected to the inventory therefore opens
    // both.
    if (screen == CName("world_map")) OpenWorldMap(userData);
    // The scenario may have sent the hub to another screen.
    if (HubMenuScreen() == "inventory_screen") ShowInventoryScreen(userData);
}

}  // namespace

std::string HubMenuScreen() {
    // The local copy holds a strong reference, so the scenario survives the script call even if
    // that call closes the hub.
    Handle<IScriptable> scenario = OpenScenario();
    CName screen;
    ScriptArgument result = Arg(screen);
    // The script's answer is written into `screen` through the result argument; a failed call
    // reads the same as a closed hub.
    if (!scenario || !CallMethod(&ExecuteFunction, scenario.Get(), CName("GetCurrentMenu"), &result, {})) return "";
    return NamePool::Text(screen);
}

bool QueueHubMenuEvent(const Handle<IScriptable>& event) {
    // The class check comes before the cast, and a null event falls through to false.
    if (event && event->GetType()->IsA(startClass)) {
        auto* start = static_cast<StartHubMenu*>(event.Get());
        Open(start->startMenu, start->userData);
        return true;
    }
    if (event && event->GetType()->IsA(closeClass)) {
        ForceCloseHub();
        return true;
    }
    return false;
}

void ForceCloseHub() {
    CloseHubMenu();
    // Called even if no hub was open, since CloseHubMenu's early return ends only that function.
    CallGlobal(&ExecuteFunction, CName("CloseHubScreensStandIn"), nullptr, {});
}

Handle<IScriptable> OpenHubFrame() { return OpenFrame(); }

void OpenHubMenu(CName screen) { Open(screen, {}); }

void CloseHubMenu() {
    // A repeated close does nothing, so it neither closes the inventory screen nor writes the menu
    // flag.
    if (!OpenScenario()) return;
    CloseInventoryScreen();
    OpenScenario() = {};
    OpenFrame() = {};
    SetInMenu(false);
}

void RegisterHubMenuTypes(TypeSystem& types) {
    Class* event = types.GetClass("redEvent");
    startClass = RegisterNativeClass<StartHubMenu>(types, "StartHubMenuEvent", event);
    // The offsets tie the script properties to the fields that QueueHubMenuEvent reads, so each
    // property's type must fit its field.
    startClass->AddProperty("CName", "m_startMenu", offsetof(StartHubMenu, startMenu));
    startClass->AddProperty("handle:IScriptable", "m_userData", offsetof(StartHubMenu, userData));
    closeClass = RegisterNativeClass<ForceCloseHubMenu>(types, "ForceCloseHubMenuEvent", event);
}

}  // namespace Engine
