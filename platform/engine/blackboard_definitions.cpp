/*
 * Gives scripts the blackboard definitions and the calls that read and write boards through them.
 * A definition holds no values: its fields are ids that carry a field's name. A script takes a
 * definition from "GetAllBlackboardDefs", passes it to the blackboard system's "Get", which finds
 * the board by the definition's class name, and then hands one of the ids to a getter or setter on
 * that board. The class pointers kept here are set during registration, which must therefore run
 * before any definition is made.
 */
#include "platform/engine/blackboard_definitions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>

#include "platform/engine/added_fields.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_type.h"

namespace Engine {
namespace {

// The id structs of the fields, one per kind of value.
constexpr std::array<const char*, 3> kIdTypes = {"BlackboardID_Bool", "BlackboardID_Variant", "BlackboardID_String"};

// The global blackboards hang on no entity.
constexpr EntityID kNoEntity{0};

// Null until RegisterBlackboardDefinitionTypes sets them; the definitions' GetNativeType answers
// from these pointers.
Class* debugDataClass = nullptr;
Class* notificationsClass = nullptr;
Class* allDefinitionsClass = nullptr;

// Serves both as the base of the other definitions and as the debug data definition itself, hence
// the class it answers. It has no native fields, so its ids come from fields added to the class.
class Definition : public IScriptable {
public:
    Class* GetNativeType() override { return debugDataClass; }
};

class NotificationsDefinition final : public Definition {
public:
    Class* GetNativeType() override { return notificationsClass; }
    BlackboardFieldId onscreenMessage{CName("OnscreenMessage")};
};

// The definitions of one field each: the class, its name among all definitions, its field.
struct OneFieldBoard {
    // `definition` is the class name and thereby the name of the board, `member` the property in
    // the set of all definitions. `field` is used twice, as the property's name and as the name
    // inside the id.
    const char* definition;
    const char* member;
    const char* field;
    const char* idType;
};

// A row's index is also the template argument of its definition, its place in oneFieldClasses and
// its place in AllDefinitions::oneField. A new row therefore needs no other change here, as long
// as its id type is one of kIdTypes.
constexpr OneFieldBoard kOneFieldBoards[] = {
    {"UI_SystemDef", "UI_System", "IsInMenu", "BlackboardID_Bool"},
    {"UI_MapDef", "UI_Map", "currentLocation", "BlackboardID_String"},
    {"PhotoModeDef", "PhotoMode", "IsActive", "BlackboardID_Bool"},
    {"BraindanceBlackboardDef", "Braindance", "IsActiveBraindance", "BlackboardID_Bool"},
    {"PlayerStateMachineDef", "PlayerStateMachine", "DisplayDeathMenu", "BlackboardID_Bool"},
};
constexpr size_t kOneFieldBoardCount = std::size(kOneFieldBoards);
Class* oneFieldClasses[kOneFieldBoardCount] = {};

// A template on the row index, because each definition has to answer its own native class and a
// row's class is known only after registration.
template <size_t board>
class OneFieldDefinition final : public Definition {
public:
    Class* GetNativeType() override { return oneFieldClasses[board]; }
    BlackboardFieldId field{CName(kOneFieldBoards[board].field)};
};

// The object scripts navigate from. Its members are exposed by offset, and oneField follows the
// order of kOneFieldBoards.
class AllDefinitions final : public IScriptable {
public:
    Class* GetNativeType() override { return allDefinitionsClass; }
    Handle<IScriptable> debugData;
    Handle<IScriptable> notifications;
    Handle<IScriptable> oneField[kOneFieldBoardCount];
};

// Expands to one assignment per row, since the index has to be a compile-time constant to choose
// the definition's type; a plain loop could not do it.
template <size_t... boards>
void MakeOneFieldDefinitions(AllDefinitions& all, std::index_sequence<boards...>) {
    ((all.oneField[boards] = Handle<IScriptable>(MakeHandle<OneFieldDefinition<boards>>())), ...);
}

// Registers all the row classes first, then adds the properties, whose handle types refer to those
// classes by name. It also writes to allDefinitionsClass, which must be set by then.
template <size_t... boards>
void RegisterOneFieldDefinitions(TypeSystem& types, Class* base, std::index_sequence<boards...>) {
    ((oneFieldClasses[boards] = RegisterNativeClass<OneFieldDefinition<boards>>(types, kOneFieldBoards[boards].definition, base)), ...);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    for (size_t board = 0; board < kOneFieldBoardCount; ++board) {
        const OneFieldBoard& one = kOneFieldBoards[board];
        // Handles lie side by side in the array, so row 2, "PhotoMode", is found two handle sizes
        // after its start.
        allDefinitionsClass->AddProperty(std::string("handle:") + one.definition, one.member,
                                         offsetof(AllDefinitions, oneField) + board * sizeof(Handle<IScriptable>));
        // The offset is taken from row 0 for all rows: the instantiations declare the same single
        // member and differ only in the index.
        oneFieldClasses[board]->AddProperty(one.idType, one.field, offsetof(OneFieldDefinition<0>, field));
    }
#pragma GCC diagnostic pop
}

// A definition's added id fields carry their own names, whenever the scripts added them.
void NameAddedFields(IScriptable& definition) {
    auto isIdType = [](const auto& field) {
        return std::any_of(kIdTypes.begin(), kIdTypes.end(), [&](const char* id) { return field->type == TypeSystem::Get().GetType(id); });
    };
    for (const auto& field : definition.GetNativeType()->AddedFields()) {
        // Fields of other types are left alone, because the cast below would write a name over a
        // value that is not an id.
        if (!isIdType(field)) continue;
        static_cast<BlackboardFieldId*>(AddedFieldValue(&definition, *field))->name = NamePool::Add(field->name);
    }
}

// The set is built on the first call and shared by later ones. Naming the added fields is repeated
// on each call, so fields added after the set was made get their names too; writing the same name
// again changes nothing.
void GetAllBlackboardDefs(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    static Handle<AllDefinitions> all;  // the game's definitions are fixed for the process
    if (!all) {
        all = MakeHandle<AllDefinitions>();
        all->debugData = Handle<IScriptable>(MakeHandle<Definition>());
        all->notifications = Handle<IScriptable>(MakeHandle<NotificationsDefinition>());
        MakeOneFieldDefinitions(*all.Get(), std::make_index_sequence<kOneFieldBoardCount>());
    }
    NameAddedFields(*all->debugData.Get());
    NameAddedFields(*all->notifications.Get());
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(all);
}

// The board is chosen by the class name of the definition passed in: the "UI_System" member is of
// class "UI_SystemDef" and leads to the board of that name. With a null definition the result is
// left untouched.
void GetGlobalBlackboard(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> definition;
    frame->ReadArgument(&definition);
    frame->SkipEndOfArguments();
    if (!result || !definition) return;
    *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(GlobalBlackboard(CName(definition->GetNativeType()->Name().c_str())));
}

// Bools live in the board's integer storage, so any value other than 0 reads as true. The cast of
// the context relies on the function being registered on "gameIBlackboard".
void GetBool(IScriptable* context, StackFrame* frame, void* result, IType*) {
    BlackboardFieldId id;
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = static_cast<Blackboard*>(context)->GetInt(id.name) != 0;
}

// Writes exactly 1 or 0 into the integer storage that GetBool reads.
void SetBool(IScriptable* context, StackFrame* frame, void*, IType*) {
    BlackboardFieldId id;
    bool value = false;
    frame->ReadArgument(&id);
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    static_cast<Blackboard*>(context)->SetInt(id.name, value ? 1 : 0);
}

// Strings use the board's string storage under the field's name, apart from the integers that
// stand for bools.
void GetString(IScriptable* context, StackFrame* frame, void* result, IType*) {
    BlackboardFieldId id;
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result) *static_cast<String*>(result) = static_cast<Blackboard*>(context)->GetString(id.name);
}

void SetString(IScriptable* context, StackFrame* frame, void*, IType*) {
    BlackboardFieldId id;
    String value;
    frame->ReadArgument(&id);
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    static_cast<Blackboard*>(context)->SetString(id.name, value);
}

}  // namespace

// A global board is a local one filed under entity id 0, so both kinds share one lookup.
Handle<Blackboard> GlobalBlackboard(CName definition) { return LocalBlackboard(kNoEntity, definition); }

// The order is part of the work: id structs, then the base, then the definitions with their
// properties, and last the functions whose signatures name these types.
void RegisterBlackboardDefinitionTypes(TypeSystem& types) {
    for (const char* idType : kIdTypes) {
        // Scripts see one CName at offset 0, so `name` must stay at the start of
        // BlackboardFieldId.
        types.RegisterType(new StructType(idType, sizeof(BlackboardFieldId), alignof(BlackboardFieldId),
                                          {{"name", types.GetType("CName"), 0}}),
                           types.NextAsyncTypeId());  // lives as long as the process
    }
    Class* base = RegisterNativeClass<Definition>(types, "gamebbScriptDefinition", types.GetClass("IScriptable"));
    // The class has one name in scripts and another natively; both directions are entered so that
    // a lookup works from either side.
    types.SetScriptToNative("BlackboardDefinition", "gamebbScriptDefinition");
    types.SetNativeToScript("gamebbScriptDefinition", "BlackboardDefinition");
    debugDataClass = RegisterNativeClass<Definition>(types, "DebugDataDef", base);
    notificationsClass = RegisterNativeClass<NotificationsDefinition>(types, "UI_NotificationsDef", base);
    allDefinitionsClass = RegisterNativeClass<AllDefinitions>(types, "AllBlackboardDefinitions", types.GetClass("IScriptable"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The classes have virtual functions, for which offsetof is only conditionally supported; the
    // warning is silenced around these lines for that reason.
    allDefinitionsClass->AddProperty("handle:DebugDataDef", "DebugData", offsetof(AllDefinitions, debugData));
    allDefinitionsClass->AddProperty("handle:UI_NotificationsDef", "UI_Notifications", offsetof(AllDefinitions, notifications));
    notificationsClass->AddProperty("BlackboardID_Variant", "OnscreenMessage", offsetof(NotificationsDefinition, onscreenMessage));
#pragma GCC diagnostic pop
    RegisterOneFieldDefinitions(types, base, std::make_index_sequence<kOneFieldBoardCount>());
    // A global function belongs to no class, so it is also registered with the type system; the
    // member functions below are added to their class.
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "GetAllBlackboardDefs", &GetAllBlackboardDefs, {},
                                             "handle:AllBlackboardDefinitions"));
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameBlackboardSystem"), "Get", &GetGlobalBlackboard,
                      {"handle:gamebbScriptDefinition"}, "handle:gameIBlackboard");
    Class* board = types.GetClass("gameIBlackboard");
    AddNativeFunction(FunctionKind::Member, board, "GetBool", &GetBool, {"BlackboardID_Bool"}, "Bool");
    AddNativeFunction(FunctionKind::Member, board, "SetBool", &SetBool, {"BlackboardID_Bool", "Bool"}, "");
    AddNativeFunction(FunctionKind::Member, board, "GetString", &GetString, {"BlackboardID_String"}, "String");
    AddNativeFunction(FunctionKind::Member, board, "SetString", &SetString, {"BlackboardID_String", "String"}, "");
}

}  // namespace Engine
