#include "platform/engine/blackboard_definitions.h"

#include <cstddef>

#include "platform/engine/added_fields.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_type.h"

namespace Engine {
namespace {

// The global blackboards hang on no entity.
constexpr EntityID kNoEntity{0};

Class* debugDataClass = nullptr;
Class* notificationsClass = nullptr;
Class* uiSystemClass = nullptr;
Class* allDefinitionsClass = nullptr;

class Definition : public IScriptable {
public:
    Class* GetNativeType() override { return debugDataClass; }
};

class NotificationsDefinition final : public Definition {
public:
    Class* GetNativeType() override { return notificationsClass; }
    BlackboardFieldId onscreenMessage{CName("OnscreenMessage")};
};

class UiSystemDefinition final : public Definition {
public:
    Class* GetNativeType() override { return uiSystemClass; }
    BlackboardFieldId isInMenu{CName("IsInMenu")};
};

class AllDefinitions final : public IScriptable {
public:
    Class* GetNativeType() override { return allDefinitionsClass; }
    Handle<IScriptable> debugData;
    Handle<IScriptable> notifications;
    Handle<IScriptable> uiSystem;
};

// A definition's added id fields carry their own names, whenever the scripts added them.
void NameAddedFields(IScriptable& definition) {
    IType* boolId = TypeSystem::Get().GetType("BlackboardID_Bool");
    IType* variantId = TypeSystem::Get().GetType("BlackboardID_Variant");
    for (const auto& field : definition.GetNativeType()->AddedFields()) {
        if (field->type != boolId && field->type != variantId) continue;
        static_cast<BlackboardFieldId*>(AddedFieldValue(&definition, *field))->name = NamePool::Add(field->name);
    }
}

void GetAllBlackboardDefs(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    static Handle<AllDefinitions> all;  // the game's definitions are fixed for the process
    if (!all) {
        all = MakeHandle<AllDefinitions>();
        all->debugData = Handle<IScriptable>(MakeHandle<Definition>());
        all->notifications = Handle<IScriptable>(MakeHandle<NotificationsDefinition>());
        all->uiSystem = Handle<IScriptable>(MakeHandle<UiSystemDefinition>());
    }
    NameAddedFields(*all->debugData.Get());
    NameAddedFields(*all->notifications.Get());
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(all);
}

void GetGlobalBlackboard(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> definition;
    frame->ReadArgument(&definition);
    frame->SkipEndOfArguments();
    if (!result || !definition) return;
    *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(GlobalBlackboard(CName(definition->GetNativeType()->Name().c_str())));
}

void GetBool(IScriptable* context, StackFrame* frame, void* result, IType*) {
    BlackboardFieldId id;
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = static_cast<Blackboard*>(context)->GetInt(id.name) != 0;
}

void SetBool(IScriptable* context, StackFrame* frame, void*, IType*) {
    BlackboardFieldId id;
    bool value = false;
    frame->ReadArgument(&id);
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    static_cast<Blackboard*>(context)->SetInt(id.name, value ? 1 : 0);
}

}  // namespace

Handle<Blackboard> GlobalBlackboard(CName definition) { return LocalBlackboard(kNoEntity, definition); }

void RegisterBlackboardDefinitionTypes(TypeSystem& types) {
    for (const char* idType : {"BlackboardID_Bool", "BlackboardID_Variant"}) {
        types.RegisterType(new StructType(idType, sizeof(BlackboardFieldId), alignof(BlackboardFieldId),
                                          {{"name", types.GetType("CName"), 0}}),
                           types.NextAsyncTypeId());  // lives as long as the process
    }
    Class* base = RegisterNativeClass<Definition>(types, "gamebbScriptDefinition", types.GetClass("IScriptable"));
    types.SetScriptToNative("BlackboardDefinition", "gamebbScriptDefinition");
    types.SetNativeToScript("gamebbScriptDefinition", "BlackboardDefinition");
    debugDataClass = RegisterNativeClass<Definition>(types, "DebugDataDef", base);
    notificationsClass = RegisterNativeClass<NotificationsDefinition>(types, "UI_NotificationsDef", base);
    uiSystemClass = RegisterNativeClass<UiSystemDefinition>(types, "UI_SystemDef", base);
    allDefinitionsClass = RegisterNativeClass<AllDefinitions>(types, "AllBlackboardDefinitions", types.GetClass("IScriptable"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    allDefinitionsClass->AddProperty("handle:DebugDataDef", "DebugData", offsetof(AllDefinitions, debugData));
    allDefinitionsClass->AddProperty("handle:UI_NotificationsDef", "UI_Notifications", offsetof(AllDefinitions, notifications));
    notificationsClass->AddProperty("BlackboardID_Variant", "OnscreenMessage", offsetof(NotificationsDefinition, onscreenMessage));
    allDefinitionsClass->AddProperty("handle:UI_SystemDef", "UI_System", offsetof(AllDefinitions, uiSystem));
    uiSystemClass->AddProperty("BlackboardID_Bool", "IsInMenu", offsetof(UiSystemDefinition, isInMenu));
#pragma GCC diagnostic pop
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "GetAllBlackboardDefs", &GetAllBlackboardDefs, {},
                                             "handle:AllBlackboardDefinitions"));
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameBlackboardSystem"), "Get", &GetGlobalBlackboard,
                      {"handle:gamebbScriptDefinition"}, "handle:gameIBlackboard");
    Class* board = types.GetClass("gameIBlackboard");
    AddNativeFunction(FunctionKind::Member, board, "GetBool", &GetBool, {"BlackboardID_Bool"}, "Bool");
    AddNativeFunction(FunctionKind::Member, board, "SetBool", &SetBool, {"BlackboardID_Bool", "Bool"}, "");
}

}  // namespace Engine
