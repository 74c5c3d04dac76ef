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

Class* debugDataClass = nullptr;
Class* allDefinitionsClass = nullptr;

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

}  // namespace

Class* Definition::GetNativeType() { return debugDataClass; }
Class* AllDefinitions::GetNativeType() { return allDefinitionsClass; }

void RegisterBlackboardDefinitionTypes(TypeSystem& types) {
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

}  // namespace Engine
