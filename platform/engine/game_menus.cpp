/*
 * Turns key presses into calls on the menus' script methods and records what the menus are asked
 * to do. PressGameKey makes a controller for the key and raises the bound method by name, so
 * script wrappers run around it; the native functions note a text in the shared Notices record,
 * and OpenShortcutMenu may also open the hub. Tab takes its own way through OnAction and notes
 * nothing here. RegisterGameMenuTypes has to run first, since it registers the native controller
 * classes.
 */
#include "platform/engine/game_menus.h"

#include "platform/engine/hub_menu.h"

#include <utility>

#include "platform/engine/game_methods.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/localization.h"
#include "platform/engine/input_actions.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/noted_calls.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/value_types.h"

namespace Engine {
namespace {

// Both stay null until RegisterGameMenuTypes fills them; GetNativeType hands them out as they are.
Class* inGameMenuClass = nullptr;
Class* menuListClass = nullptr;

class InGameMenuController final : public InkScreenController {
public:
    Class* GetNativeType() override { return inGameMenuClass; }
};

class MenuListController final : public InkScreenController {
public:
    Class* GetNativeType() override { return menuListClass; }
    std::vector<std::string> labels;
};

// Built at first use, so no caller depends on the order in which static objects are set up.
NotedCalls<std::string>& Notices() {
    static NotedCalls<std::string> notices;
    return notices;
}

// A native function has this fixed signature with no room for a text of its own, so each text
// makes its own instance of the template. A string literal cannot be a template argument, which is
// why the texts are named arrays.
template <const char* text>
void NoticeOnly(IScriptable*, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    Notices().Note(text);
}

constexpr char kQuickSave[] = "quick save";
constexpr char kQuickLoad[] = "quick load";

void OpenShortcutMenu(IScriptable*, StackFrame* frame, void*, IType*) {
    CName action;
    frame->ReadArgument(&action);
    frame->SkipEndOfArguments();
    // Noted for every action, before any menu opens. OpenJournalMenu, for one, gives the notice
    // "menu OpenJournalMenu" and opens nothing.
    Notices().Note("menu " + NamePool::Text(action));
    if (action == CName("OpenMapMenu")) OpenHubMenu(CName("world_map"));
    if (action == CName("OpenInventoryMenu")) OpenHubMenu(CName("inventory_screen"));
}

// The hub key acts on its release, which scripts may consume.
void ReleaseHubKey() {
    Handle<IScriptable> controller = MakeInkController("gameuiInGameMenuGameController", MakeHandle<InkCompoundWidget>());
    constexpr int32_t kButtonReleased = 2;
    Handle<IScriptable> action = NewInputAction(NamePool::Add("OpenHubMenu"), kButtonReleased, 0.0f);
    Handle<IScriptable> consumer = NewActionConsumer();
    ScriptArgument arguments[] = {Arg(action), Arg(consumer)};
    // The answer can be dropped: without an OnAction nothing marks the consumer, and the hub opens
    // as if the scripts had let the key through.
    RaiseMethodByName(controller.Get(), CName("OnAction"), arguments);
    if (!IsActionConsumed(consumer)) OpenHubMenu(CName("inventory_screen"));
}

void AddMenuItem(IScriptable* context, StackFrame* frame, void*, IType*) {
    String label;
    CName spawnEvent;
    frame->ReadArgument(&label);
    // Read though nothing keeps it: arguments come off the frame one by one in declared order, and
    // the end is skipped only after the last.
    frame->ReadArgument(&spawnEvent);
    frame->SkipEndOfArguments();
    // The cast is unchecked and rests on this function being registered as a member of
    // menuListClass, whose objects are MenuListControllers.
    static_cast<MenuListController*>(context)->labels.push_back(label);
}

void ClearMenuItems(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    static_cast<MenuListController*>(context)->labels.clear();
}

void RefreshMenuItems(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    std::string shown;
    // The separator goes in only once there is text before it: Resume and Load give "pause menu:
    // Resume, Load", an empty list just "pause menu: ".
    for (const std::string& label : static_cast<MenuListController*>(context)->labels) shown += (shown.empty() ? "" : ", ") + label;
    Notices().Note("pause menu: " + shown);
}

void GetLocalizedText(IScriptable*, StackFrame* frame, void* result, IType*) {
    String key;
    frame->ReadArgument(&key);
    frame->SkipEndOfArguments();
    if (result) *static_cast<String*>(result) = LocalizedText(key);
}

struct KeyBinding {
    int32_t virtualKey;
    const char* controller;
    const char* method;
    const char* action;  // the method's one argument, an action name; none when null
};

// The first row with the key wins, so a key belongs here once. The letters' codes are their ASCII
// values: 0x4D is 77, M, and 0x49 is 73, I. Tab has no row because its call takes two objects
// built on the spot.
constexpr KeyBinding kKeyBindings[] = {
    {0x74, "gameuiInGameMenuGameController", "HandleQuickSave", nullptr},
    {0x78, "gameuiInGameMenuGameController", "DelayedHandleQuickLoad", nullptr},
    {0x1B, "PauseMenuGameController", "PopulateMenuItemList", nullptr},
    {0x4D, "gameuiInGameMenuGameController", "OpenShortcutMenu", "OpenMapMenu"},
    {0x49, "gameuiInGameMenuGameController", "OpenShortcutMenu", "OpenInventoryMenu"},
};

constexpr int32_t kTab = 0x09;

}  // namespace

bool PressGameKey(int32_t virtualKey) {
    if (virtualKey == kTab) {
        ReleaseHubKey();
        return true;
    }
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.virtualKey != virtualKey) continue;
        Handle<IScriptable> controller = MakeInkController(binding.controller, MakeHandle<InkCompoundWidget>());
        if (!binding.action) {
            // The true that follows says the key is bound, not that a method ran;
            // RaiseMethodByName's answer is not passed on.
            RaiseMethodByName(controller.Get(), binding.method);
            return true;
        }
        // Kept in the pool, so that the notice names the action.
        CName action = NamePool::Add(binding.action);
        ScriptArgument argument = Arg(action);
        RaiseMethodByName(controller.Get(), binding.method, {&argument, 1});
        return true;
    }
    return false;
}

void SetGameNoticeListener(GameNoticeListener listener) { Notices().SetListener(std::move(listener)); }

std::vector<std::string> GameNotices() { return Notices().Calls(); }

void ClearGameNotices() { Notices().Clear(); }

void RegisterGameMenuTypes(TypeSystem& types) {
    Class* gameController = types.GetClass("inkGameController");
    inGameMenuClass = RegisterNativeClass<InGameMenuController>(types, "gameuiInGameMenuGameController", gameController);
    AddNativeFunction(FunctionKind::Member, inGameMenuClass, "HandleQuickSave", &NoticeOnly<kQuickSave>, {}, "");
    AddNativeFunction(FunctionKind::Member, inGameMenuClass, "DelayedHandleQuickLoad", &NoticeOnly<kQuickLoad>, {}, "");
    AddNativeFunction(FunctionKind::Member, inGameMenuClass, "OpenShortcutMenu", &OpenShortcutMenu, {"CName"}, "");
    menuListClass = RegisterNativeClass<MenuListController>(types, "gameuiMenuItemListGameController", gameController);
    AddNativeFunction(FunctionKind::Member, menuListClass, "AddMenuItem", &AddMenuItem, {"String", "CName"}, "");
    AddNativeFunction(FunctionKind::Member, menuListClass, "ClearMenuItems", &ClearMenuItems, {}, "");
    AddNativeFunction(FunctionKind::Member, menuListClass, "RefreshMenuItems", &RefreshMenuItems, {}, "");
    // A global function has no class to list it, so it is registered with the type system
    // directly.
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "GetLocalizedText", &GetLocalizedText, {"String"}, "String"));
}

}  // namespace Engine
