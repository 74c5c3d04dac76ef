/*
 * Keeps the in-game menu's state in one record: the current scenario, two queues of events, a
 * stack of visual states and the menu controller, which is made on demand. Scripts reach it
 * through native functions that read their arguments off the frame and then act or queue.
 * DeliverMenuEvents empties the queues, towards the menu controller and the HUD or towards the
 * scenario. Raised script methods may switch the scenario again, so the raising functions hold
 * their own handle and compare it with the current one afterwards.
 */
#include "platform/engine/menu_scenarios.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/engine/game_methods.h"
#include "platform/engine/hud_notices.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/mirror_editor.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/stack_frame.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// Both descriptors are null until RegisterMenuScenarioTypes fills them; the class checks below
// rest on them.
Class* scenarioClass = nullptr;
Class* spawnEventClass = nullptr;

class MenuScenario : public IScriptable {
public:
    Class* GetNativeType() override { return scenarioClass; }
};

class SpawnEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return spawnEventClass; }
    CName eventName;
    Handle<IScriptable> userData;
};

struct MenuEvent {
    CName name;
    Handle<IScriptable> userData;
};

// scenario and scenarioName change together, in Current and SwitchMenuScenario; the mirror checks
// compare the name, the stale checks the handle.
struct Menus {
    Handle<IScriptable> scenario;
    std::string scenarioName;
    Handle<IScriptable> inGameMenu;
    std::vector<MenuEvent> menuEvents;
    std::vector<Handle<IScriptable>> controllerEvents;
    std::vector<std::string> visualStates;
    int32_t visualStatesMissed = 0;
};

Menus& TheMenus() {
    static Menus menus;
    return menus;
}

// The current scenario; the idle one before any switch.
Handle<IScriptable> Current() {
    Menus& menus = TheMenus();
    Class* idle = TypeSystem::Get().GetClass(kIdleScenario);
    // Made on first need. Without an idle class that derives from the scenario class the handle
    // stays null and the name empty, and callers have to bear that.
    if (!menus.scenario && idle && idle->IsA(scenarioClass)) {
        menus.scenario = Handle<IScriptable>(idle->CreateInstance());
        menus.scenarioName = kIdleScenario;
    }
    return menus.scenario;
}

Handle<IScriptable> InGameMenu() {
    Menus& menus = TheMenus();
    // A controller that could not be made leaves the handle null, so the next call tries again.
    if (!menus.inGameMenu) menus.inGameMenu = MakeInkController("gameuiInGameMenuGameController", MakeHandle<InkCompoundWidget>());
    return menus.inGameMenu;
}

void SwitchToScenario(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName name;
    Handle<IScriptable> userData;
    frame->ReadArgument(&name);
    frame->ReadArgument(&userData);
    frame->SkipEndOfArguments();
    // The arguments are read off the frame even when a stale scenario calls; only the switch
    // itself depends on the caller being current.
    if (context == Current().Get()) SwitchMenuScenario(name, userData);
}

void GotoIdleState(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    if (context == Current().Get()) SwitchMenuScenario(CName(kIdleScenario));
}

void QueueMenuEvent(IScriptable*, StackFrame* frame, void*, IType*) {
    MenuEvent event;
    frame->ReadArgument(&event.name);
    frame->ReadArgument(&event.userData);
    frame->SkipEndOfArguments();
    TheMenus().menuEvents.push_back(std::move(event));
}

void RequestNewVisualState(IScriptable*, StackFrame* frame, void*, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    RequestMenuVisualState(name);
}

void RestorePreviousVisualState(IScriptable*, StackFrame* frame, void*, IType*) {
    // The name is read to move the frame past it and then dropped: the restore takes the top
    // state.
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    RestoreMenuVisualState();
}

void InitSpawnEvent(IScriptable* context, StackFrame* frame, void*, IType*) {
    auto* event = static_cast<SpawnEvent*>(context);
    frame->ReadArgument(&event->eventName);
    frame->ReadArgument(&event->userData);
    frame->SkipEndOfArguments();
}

}  // namespace

Handle<IScriptable> CurrentInGameMenu() { return InGameMenu(); }

std::string CurrentMenuScenario() {
    Current();
    return TheMenus().scenarioName;
}

std::vector<std::string> MenuVisualStates() { return TheMenus().visualStates; }

int32_t MenuVisualStatesMissed() { return TheMenus().visualStatesMissed; }

void RequestMenuVisualState(CName name) { TheMenus().visualStates.push_back(NamePool::Text(name)); }

void RestoreMenuVisualState() {
    Menus& menus = TheMenus();
    // A restore on an empty stack is counted instead of popped, as pop_back needs an element.
    if (menus.visualStates.empty()) {
        ++menus.visualStatesMissed;
        return;
    }
    menus.visualStates.pop_back();
}

void RaiseScenarioMethod(CName method, const Handle<IScriptable>& userData) {
    // This handle keeps the scenario alive while its method runs, even if that method switches to
    // another one.
    Handle<IScriptable> scenario = Current();
    if (!scenario) return;
    Handle<IScriptable> data = userData;
    ScriptArgument argument = Arg(data);
    // The first try passes the data; when it raises nothing, the same name is tried without
    // arguments, which is how a parameterless "OnCancel" is reached.
    if (!RaiseMethodByName(scenario.Get(), method, {&argument, 1})) RaiseMethodByName(scenario.Get(), method);
    // If the method has itself switched away, the handles differ and the mirror editor is not
    // told, so no second switch follows.
    if (TheMenus().scenarioName == kMirrorScenario && TheMenus().scenario.Get() == scenario.Get()) MirrorScenarioHeard(method);
}

void SwitchMenuScenario(CName name, const Handle<IScriptable>& userData) {
    Class* type = TypeSystem::Get().GetClass(name);
    if (!type || !type->IsA(scenarioClass)) return;
    Menus& menus = TheMenus();
    // Current comes before the name is read: it may make the idle scenario, and the name would
    // otherwise still be empty.
    Handle<IScriptable> left = Current();
    CName previous = NamePool::Add(menus.scenarioName);
    ScriptArgument next = Arg(name);
    if (left) RaiseMethodByName(left.Get(), "OnLeaveScenario", {&next, 1});
    // The editor closes between the old scenario's leave and the new one's enter, so the menu's
    // "OnUninitialize" runs before the idle scenario's "OnEnterScenario".
    if (menus.scenarioName == kMirrorScenario) LeaveMirrorEditor();
    menus.scenario = Handle<IScriptable>(type->CreateInstance());
    menus.scenarioName = NamePool::Text(name);
    Handle<IScriptable> data = userData, entered = menus.scenario;
    ScriptArgument arguments[] = {Arg(previous), Arg(data)};
    RaiseMethodByName(entered.Get(), "OnEnterScenario", arguments);
    // "OnEnterScenario" may already have switched on. The editor opens only if the scenario
    // entered here is still the current one.
    if (menus.scenarioName == kMirrorScenario && menus.scenario.Get() == entered.Get()) OpenMirrorEditor();
}

void QueueMenuUiEvent(const Handle<IScriptable>& event) {
    if (!event) return;
    // A spawn event is unpacked at once into a name and its data, so it shares one queue, and one
    // order, with QueueMenuEvent.
    if (event->GetType()->IsA(spawnEventClass)) {
        auto* spawn = static_cast<SpawnEvent*>(event.Get());
        TheMenus().menuEvents.push_back({spawn->eventName, spawn->userData});
        return;
    }
    TheMenus().controllerEvents.push_back(event);
}

void DeliverMenuEvents() {
    Menus& menus = TheMenus();
    // Both queues are emptied before anything is raised. What a callback queues lands in the fresh
    // queues and waits for the next frame, so an event that queues another one cannot keep this
    // loop running.
    std::vector<Handle<IScriptable>> controllerEvents = std::exchange(menus.controllerEvents, {});
    std::vector<MenuEvent> menuEvents = std::exchange(menus.menuEvents, {});
    for (const Handle<IScriptable>& event : controllerEvents) {
        if (Handle<IScriptable> controller = InGameMenu()) RaiseEvent(controller.Get(), event);
        RaiseHudEvent(event);
    }
    // Menu events follow the controller events of the same frame. The current scenario is looked
    // up anew for each, so an event behind a switch reaches the new scenario.
    for (const MenuEvent& event : menuEvents) RaiseScenarioMethod(event.name, event.userData);
}

void DropMenuScenarios() {
    // Neither step raises a method. Resetting the record also clears the count of missed restores.
    DropMirrorEditor();
    TheMenus() = Menus{};
}

void RegisterMenuScenarioTypes(TypeSystem& types) {
    scenarioClass = RegisterNativeClass<MenuScenario>(types, "inkMenuScenario", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Member, scenarioClass, "SwitchToScenario", &SwitchToScenario, {"CName", "handle:IScriptable"}, "");
    AddNativeFunction(FunctionKind::Member, scenarioClass, "GotoIdleState", &GotoIdleState, {}, "");
    spawnEventClass = RegisterNativeClass<SpawnEvent>(types, "inkMenuInstance_SpawnEvent", types.GetClass("redEvent"));
    AddNativeFunction(FunctionKind::Member, spawnEventClass, "Init", &InitSpawnEvent, {"CName", "handle:IScriptable"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameuiUISystem"), "QueueMenuEvent", &QueueMenuEvent,
                      {"CName", "handle:IScriptable"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameuiUISystem"), "RequestNewVisualState", &RequestNewVisualState, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameuiUISystem"), "RestorePreviousVisualState", &RestorePreviousVisualState,
                      {"CName"}, "");
}

}  // namespace Engine
