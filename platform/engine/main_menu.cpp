#include "platform/engine/main_menu.h"

#include <cstddef>

#include "platform/engine/added_fields.h"
#include "platform/engine/array_type.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/system_requests.h"

namespace Engine {
namespace {

// The global blackboards hang on no entity.
constexpr EntityID kNoEntity{0};

class MenuController final : public IScriptable {
public:
    Class* GetNativeType() override;
    Handle<InkCompoundWidget> root;
    Handle<SystemRequestsHandler> handler;
    std::vector<MenuItem> items;
    bool preGame = true;
};

class Definition final : public IScriptable {
public:
    Class* GetNativeType() override;
};

class AllDefinitions final : public IScriptable {
public:
    Class* GetNativeType() override;
    Handle<IScriptable> debugData;
};

struct BlackboardBoolId {
    CName name;
};

Class* controllerClass = nullptr;
Class* debugDataClass = nullptr;
Class* allDefinitionsClass = nullptr;
Handle<MenuController> openMenu;

MenuController& MenuOf(IScriptable* context) { return *static_cast<MenuController*>(context); }

void GetMenuRoot(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(MenuOf(context).root);
}

void GetSystemRequestsHandler(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(MenuOf(context).handler);
}

void AddMenuItem(IScriptable* context, StackFrame* frame, void*, IType*) {
    String label;
    CName action;
    frame->ReadArgument(&label);
    frame->ReadArgument(&action);
    frame->SkipEndOfArguments();
    MenuOf(context).items.push_back({label, action});
}

void IsPreGameNative(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = IsPreGame();
}

// The definition's added Bool fields carry their own names, whenever the scripts added them.
void NameAddedFields(Definition& definition) {
    IType* idType = TypeSystem::Get().GetType("BlackboardID_Bool");
    for (const auto& field : debugDataClass->AddedFields()) {
        if (field->type != idType) continue;
        static_cast<BlackboardBoolId*>(AddedFieldValue(&definition, *field))->name = NamePool::Add(field->name);
    }
}

void GetAllBlackboardDefs(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    static Handle<AllDefinitions> all;  // the game's definitions are fixed for the process
    if (!all) {
        all = MakeHandle<AllDefinitions>();
        all->debugData = Handle<IScriptable>(MakeHandle<Definition>());
    }
    NameAddedFields(*static_cast<Definition*>(all->debugData.Get()));
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(all);
}

void GetGlobalBlackboard(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> definition;
    frame->ReadArgument(&definition);
    frame->SkipEndOfArguments();
    if (!result || !definition) return;
    CName name(definition->GetNativeType()->Name());
    *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(LocalBlackboard(kNoEntity, name));
}

void GetBool(IScriptable* context, StackFrame* frame, void* result, IType*) {
    BlackboardBoolId id;
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = static_cast<Blackboard*>(context)->GetInt(id.name) != 0;
}

void SetBool(IScriptable* context, StackFrame* frame, void*, IType*) {
    BlackboardBoolId id;
    bool value = false;
    frame->ReadArgument(&id);
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    static_cast<Blackboard*>(context)->SetInt(id.name, value ? 1 : 0);
}

void RegisterBlackboardDefinitions(TypeSystem& types) {
    types.RegisterType(new StructType("BlackboardID_Bool", sizeof(BlackboardBoolId), alignof(BlackboardBoolId),
                                      {{"name", types.GetType("CName"), 0}}),
                       types.NextAsyncTypeId());  // lives as long as the process
    Class* base = RegisterNativeClass<Definition>(types, "gamebbScriptDefinition", types.GetClass("IScriptable"));
    types.SetScriptToNative("BlackboardDefinition", "gamebbScriptDefinition");
    types.SetNativeToScript("gamebbScriptDefinition", "BlackboardDefinition");
    debugDataClass = RegisterNativeClass<Definition>(types, "DebugDataDef", base);
    allDefinitionsClass = RegisterNativeClass<AllDefinitions>(types, "AllBlackboardDefinitions", types.GetClass("IScriptable"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    allDefinitionsClass->AddProperty("handle:DebugDataDef", "DebugData", offsetof(AllDefinitions, debugData));
#pragma GCC diagnostic pop
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "GetAllBlackboardDefs", &GetAllBlackboardDefs, {},
                                             "handle:AllBlackboardDefinitions"));
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameBlackboardSystem"), "Get", &GetGlobalBlackboard,
                      {"handle:gamebbScriptDefinition"}, "handle:gameIBlackboard");
    Class* board = types.GetClass("gameIBlackboard");
    AddNativeFunction(FunctionKind::Member, board, "GetBool", &GetBool, {"BlackboardID_Bool"}, "Bool");
    AddNativeFunction(FunctionKind::Member, board, "SetBool", &SetBool, {"BlackboardID_Bool", "Bool"}, "");
}

// The save names as the scripts' array of strings.
void CallWithSaves(IScriptable* menu, const std::vector<std::string>& saves) {
    auto* arrayType = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:String"));
    ArrayValue names{};
    arrayType->Resize(&names, static_cast<uint32_t>(saves.size()));
    for (uint32_t i = 0; i < saves.size(); ++i) *static_cast<String*>(arrayType->At(&names, i)) = saves[i];
    ScriptArgument argument{arrayType, &names};
    bool answered = false;
    ScriptArgument result = Arg(answered);
    CallMethod(&ExecuteFunction, menu, CName("OnSavesForLoadReady"), &result, {&argument, 1});
    arrayType->Destruct(&names);
}

}  // namespace

Class* MenuController::GetNativeType() { return controllerClass; }
Class* Definition::GetNativeType() { return debugDataClass; }
Class* AllDefinitions::GetNativeType() { return allDefinitionsClass; }

void OpenSingleplayerMenu(const std::vector<std::string>& saves, bool preGame) {
    openMenu = MakeHandle<MenuController>();
    openMenu->preGame = preGame;
    openMenu->root = Handle<InkCompoundWidget>(static_cast<InkCompoundWidget*>(TypeSystem::Get().GetClass("inkCanvas")->CreateInstance()));
    openMenu->handler = MakeHandle<SystemRequestsHandler>();
    CallMethod(&ExecuteFunction, openMenu.Get(), CName("PopulateMenuItemList"), nullptr, {});
    CallWithSaves(openMenu.Get(), saves);
}

void CloseSingleplayerMenu() {
    Handle<MenuController> menu = std::move(openMenu);
    openMenu = {};
    if (!menu) return;
    bool answered = false;
    ScriptArgument result = Arg(answered);
    CallMethod(&ExecuteFunction, menu.Get(), CName("OnUninitialize"), &result, {});
}

void DropSingleplayerMenu() { openMenu = {}; }

bool IsPreGame() { return openMenu && openMenu->preGame; }

std::vector<MenuItem> SingleplayerMenuItems() { return openMenu ? openMenu->items : std::vector<MenuItem>{}; }

Handle<InkWidget> SingleplayerMenuRoot() { return openMenu ? Handle<InkWidget>(openMenu->root) : Handle<InkWidget>(); }

void RegisterMainMenuTypes(TypeSystem& types) {
    Class* gameController = RegisterNativeClass<MenuController>(types, "gameuiWidgetGameController", types.GetClass("IScriptable"));
    types.SetScriptToNative("inkGameController", "gameuiWidgetGameController");
    types.SetNativeToScript("gameuiWidgetGameController", "inkGameController");
    controllerClass = RegisterNativeClass<MenuController>(types, "SingleplayerMenuGameController", gameController);
    AddNativeFunction(FunctionKind::Member, gameController, "GetRootWidget", &GetMenuRoot, {}, "handle:inkWidget");
    AddNativeFunction(FunctionKind::Member, gameController, "GetSystemRequestsHandler", &GetSystemRequestsHandler, {},
                      "handle:inkISystemRequestsHandler");
    AddNativeFunction(FunctionKind::Member, controllerClass, "AddMenuItem", &AddMenuItem, {"String", "CName"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkISystemRequestsHandler"), "IsPreGame", &IsPreGameNative, {}, "Bool");
    RegisterBlackboardDefinitions(types);
}

}  // namespace Engine
