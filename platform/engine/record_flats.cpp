/*
 * Gives scripts their record ids, the typed reading of database flats, and a sound call that is
 * logged for the host. The flat getters share one pattern: read the path and, where there is one,
 * the fallback, look the flat up with FlatOfType, and copy its value or the fallback into the
 * result. Names and name lists first ask for a described value, which wins over the database.
 * Debug names are kept in a table of their own, filled by NameTweakDBId and read by TweakDBIdText.
 */
#include "platform/engine/record_flats.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/engine/array_type.h"
#include "platform/engine/class_type.h"
#include "platform/engine/handle.h"
#include "platform/engine/item_records.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_function.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

// Guards playedSounds, which the script call appends to and the host functions copy and clear.
std::mutex soundsMutex;
std::vector<PlayedSound> playedSounds;

ArrayType* NameListType() { return static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:CName")); }

// Builds the longer id from the base id and the suffix alone, so the base's name need not be
// known.
void Append(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID base{};
    String suffix;
    frame->ReadArgument(&base);
    frame->ReadArgument(&suffix);
    frame->SkipEndOfArguments();
    if (result) *static_cast<TweakDBID*>(result) = TweakDBIdOf(base, suffix);
}

void Create(IScriptable*, StackFrame* frame, void* result, IType*) {
    String name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    if (result) *static_cast<TweakDBID*>(result) = TweakDBIdOf(name);
}

// Tells that the id is not zero, not that the database has a record or flat for it.
bool IdIsValid(TweakDBID id) { return id.value != 0; }

// The game's form for an id whose name it does not keep: the name's CRC-32 and length.
void ToStringDebug(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID id{};
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result) *static_cast<String*>(result) = TweakDBIdText(id);
}

// The flat when it holds a value of the type; null otherwise.
const void* FlatOfType(TweakDBID path, IType* type) {
    const FlatValue* flat = TweakDB::Get().GetFlat(path);
    // Types are compared by identity and nothing is converted: a flat of another number type read
    // as Float counts as absent and gives the fallback.
    return flat && flat->Type() == type ? flat->Data() : nullptr;
}

void GetCNameFlat(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID path{};
    CName fallback;
    frame->ReadArgument(&path);
    frame->ReadArgument(&fallback);
    frame->SkipEndOfArguments();
    if (!result) return;
    // Comes before the database lookup, so a described name hides a flat stored under the same
    // path.
    if (std::optional<CName> described = DescribedNameFlat(path)) {
        *static_cast<CName*>(result) = *described;
        return;
    }
    const void* value = FlatOfType(path, TypeSystem::Get().GetType(CName("CName")));
    *static_cast<CName*>(result) = value ? *static_cast<const CName*>(value) : fallback;
}

void GetStringFlat(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID path{};
    String fallback;
    frame->ReadArgument(&path);
    frame->ReadArgument(&fallback);
    frame->SkipEndOfArguments();
    if (!result) return;
    const void* value = FlatOfType(path, TypeSystem::Get().GetType(CName("String")));
    *static_cast<String*>(result) = value ? *static_cast<const String*>(value) : fallback;
}

// A flat of a plain value (a number, a foreign key) of the type; the default otherwise.
template <class T, const char* kType>
void GetValueFlat(IScriptable*, StackFrame* frame, void* result, IType*) {
    // The flat's data is read as a T by a plain cast, so T must be the C++ form of the script type
    // that kType names, as in bool with "Bool".
    TweakDBID path{};
    T fallback{};
    frame->ReadArgument(&path);
    frame->ReadArgument(&fallback);
    frame->SkipEndOfArguments();
    if (!result) return;
    const void* value = FlatOfType(path, TypeSystem::Get().GetType(CName(kType)));
    *static_cast<T*>(result) = value ? *static_cast<const T*>(value) : fallback;
}

// Constants with a name of their own, because template arguments can't be string literals.
constexpr char kBool[] = "Bool";
constexpr char kFloat[] = "Float";
constexpr char kTweakDBID[] = "TweakDBID";

// Takes no fallback: with neither a described list nor a flat of the right type the result becomes
// an empty array.
void GetCNameArrayFlat(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID path{};
    frame->ReadArgument(&path);
    frame->SkipEndOfArguments();
    if (!result) return;
    ArrayType* type = NameListType();
    if (std::optional<std::vector<CName>> described = DescribedNameListFlat(path)) {
        // The caller's array may already hold elements, so it is emptied first; each insert at the
        // present length then appends and keeps the list's order.
        type->Resize(result, 0);
        for (CName name : *described) type->Insert(result, ArrayType::Length(result), &name);
        return;
    }
    const void* value = FlatOfType(path, type);
    if (value) {
        type->Assign(result, value);
        return;
    }
    type->Resize(result, 0);
}

// Plays nothing itself: the object and the event go to the end of the log, so PlayedSounds lists
// the calls in the order they came.
void PlaySound(IScriptable*, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> object;
    CName event;
    frame->ReadArgument(&object);
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    std::lock_guard lock(soundsMutex);
    playedSounds.push_back({object.Get(), event});
}

// Returns a class that is already registered under the name, so the functions are added to that
// one. A new one is abstract, as it just carries static functions.
Class* AddHelperClass(TypeSystem& types, const char* name) {
    if (Class* known = types.GetClass(CName(name))) return known;
    auto* type = NewTypeObject<AbstractClass>(name, types.GetClass("IScriptable"));
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

}  // namespace

namespace {

// Built at first use and keyed by the id's value, the one thing a lookup from an id has.
std::unordered_map<uint64_t, std::string>& DebugNames() {
    static std::unordered_map<uint64_t, std::string> names;
    return names;
}

}  // namespace

void NameTweakDBId(std::string_view name) { DebugNames()[TweakDBIdOf(name).value] = std::string(name); }

std::string TweakDBIdText(TweakDBID id) {
    auto named = DebugNames().find(id.value);
    if (named != DebugNames().end()) return named->second;
    // The longest text is 19 characters and the closing zero, so 32 bytes are enough.
    char text[32];
    // The low 32 bits print as eight hex digits and the next 8 bits as two: 0x1A12345678 gives
    // "<TDBID:12345678:1A>". Bits above those 40 don't show.
    std::snprintf(text, sizeof text, "<TDBID:%08X:%02X>", static_cast<unsigned>(id.value & 0xffffffffu),
                  static_cast<unsigned>((id.value >> 32) & 0xffu));
    return text;
}

// Returns a copy made under the lock, so the caller can go through it while more sounds are
// logged.
std::vector<PlayedSound> PlayedSounds() {
    std::lock_guard lock(soundsMutex);
    return playedSounds;
}

void ClearPlayedSounds() {
    std::lock_guard lock(soundsMutex);
    playedSounds.clear();
}

// Has to run after the item records' registration: the "gamedataTweakDBInterface" class is looked
// up here and not created, unlike the two helper classes.
void RegisterRecordFlatTypes(TypeSystem& types) {
    Class* ids = AddHelperClass(types, "TDBID");
    AddNativeFunction(FunctionKind::Static, ids, "Append", &Append, {"TweakDBID", "String"}, "TweakDBID");
    AddNativeFunction(FunctionKind::Static, ids, "Create", &Create, {"String"}, "TweakDBID");
    AddNativeFunction(FunctionKind::Static, ids, "ToStringDEBUG", &ToStringDebug, {"TweakDBID"}, "String");
    AddNativeFunction(FunctionKind::Static, ids, "IsValid", &ValueHandler<&IdIsValid>, {"TweakDBID"}, "Bool");
    Class* records = types.GetClass("gamedataTweakDBInterface");  // registered with the item records
    AddNativeFunction(FunctionKind::Static, records, "GetCName", &GetCNameFlat, {"TweakDBID", "CName"}, "CName");
    AddNativeFunction(FunctionKind::Static, records, "GetString", &GetStringFlat, {"TweakDBID", "String"}, "String");
    AddNativeFunction(FunctionKind::Static, records, "GetBool", &GetValueFlat<bool, kBool>, {"TweakDBID", "Bool"}, "Bool");
    AddNativeFunction(FunctionKind::Static, records, "GetFloat", &GetValueFlat<float, kFloat>, {"TweakDBID", "Float"}, "Float");
    AddNativeFunction(FunctionKind::Static, records, "GetForeignKey", &GetValueFlat<TweakDBID, kTweakDBID>, {"TweakDBID", "TweakDBID"},
                      "TweakDBID");
    AddNativeFunction(FunctionKind::Static, records, "GetCNameArray", &GetCNameArrayFlat, {"TweakDBID"}, "array:CName");
    AddNativeFunction(FunctionKind::Static, AddHelperClass(types, "GameObjectAudio"), "PlaySound", &PlaySound,
                      {"handle:gameObject", "CName"}, "");
}

}  // namespace Engine
