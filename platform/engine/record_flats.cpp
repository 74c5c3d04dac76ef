#include "platform/engine/record_flats.h"

#include <mutex>

#include "platform/engine/array_type.h"
#include "platform/engine/class_type.h"
#include "platform/engine/handle.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

std::mutex soundsMutex;
std::vector<PlayedSound> playedSounds;

ArrayType* NameListType() { return static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:CName")); }

void Append(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID base{};
    String suffix;
    frame->ReadArgument(&base);
    frame->ReadArgument(&suffix);
    frame->SkipEndOfArguments();
    if (result) *static_cast<TweakDBID*>(result) = TweakDBIdOf(base, suffix);
}

// The flat when it holds a value of the type; null otherwise.
const void* FlatOfType(TweakDBID path, IType* type) {
    const FlatValue* flat = TweakDB::Get().GetFlat(path);
    return flat && flat->Type() == type ? flat->Data() : nullptr;
}

void GetCNameFlat(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID path{};
    CName fallback;
    frame->ReadArgument(&path);
    frame->ReadArgument(&fallback);
    frame->SkipEndOfArguments();
    const void* value = FlatOfType(path, TypeSystem::Get().GetType(CName("CName")));
    if (result) *static_cast<CName*>(result) = value ? *static_cast<const CName*>(value) : fallback;
}

void GetCNameArrayFlat(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID path{};
    frame->ReadArgument(&path);
    frame->SkipEndOfArguments();
    ArrayType* type = NameListType();
    const void* value = FlatOfType(path, type);
    if (!result) return;
    if (value) {
        type->Assign(result, value);
        return;
    }
    type->Resize(result, 0);
}

void PlaySound(IScriptable*, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> object;
    CName event;
    frame->ReadArgument(&object);
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    std::lock_guard lock(soundsMutex);
    playedSounds.push_back({object.Get(), event});
}

Class* AddHelperClass(TypeSystem& types, const char* name) {
    if (Class* known = types.GetClass(CName(name))) return known;
    auto* type = NewTypeObject<AbstractClass>(name, types.GetClass("IScriptable"));
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

}  // namespace

TweakDBID AddWeaponRecord(std::string_view name, CName audioName, std::initializer_list<CName> tags) {
    TypeSystem& types = TypeSystem::Get();
    TweakDB& database = TweakDB::Get();
    TweakDBID id = TweakDBIdOf(name);
    database.CreateRecord(id, types.GetClass("gamedataWeaponItem_Record"));
    database.AddFlat(TweakDBIdOf(id, ".audioName"), types.GetType(CName("CName")), &audioName);
    ArrayType* listType = NameListType();
    ArrayValue list{};
    for (CName tag : tags) listType->Insert(&list, ArrayType::Length(&list), &tag);
    database.AddFlat(TweakDBIdOf(id, ".tags"), listType, &list);
    listType->Destruct(&list);
    database.UpdateRecord(id);
    return id;
}

std::vector<PlayedSound> PlayedSounds() {
    std::lock_guard lock(soundsMutex);
    return playedSounds;
}

void ClearPlayedSounds() {
    std::lock_guard lock(soundsMutex);
    playedSounds.clear();
}

void RegisterRecordFlatTypes(TypeSystem& types) {
    AddNativeFunction(FunctionKind::Static, AddHelperClass(types, "TDBID"), "Append", &Append, {"TweakDBID", "String"}, "TweakDBID");
    Class* records = types.GetClass("gamedataTweakDBInterface");  // registered with the item records
    AddNativeFunction(FunctionKind::Static, records, "GetCName", &GetCNameFlat, {"TweakDBID", "CName"}, "CName");
    AddNativeFunction(FunctionKind::Static, records, "GetCNameArray", &GetCNameArrayFlat, {"TweakDBID"}, "array:CName");
    AddNativeFunction(FunctionKind::Static, AddHelperClass(types, "GameObjectAudio"), "PlaySound", &PlaySound,
                      {"handle:gameObject", "CName"}, "");
}

}  // namespace Engine
