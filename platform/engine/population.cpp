/*
 * Answers what scripts ask of spawned characters and vehicles from a table of facts keyed by
 * record id. The host fills the table with DescribePopulationRecord, which also creates a missing
 * database record; a script's call then goes from the entity to its record and on to one field of
 * the facts. Two templates, one for flags and one for enumerations, serve most of the methods,
 * with the field chosen at registration. The record id and the display name are read from the
 * entity and the database instead.
 */
#include "platform/engine/population.h"

#include <unordered_map>

#include "platform/engine/entity.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

std::unordered_map<uint64_t, PopulationRecord>& Records() {
    static std::unordered_map<uint64_t, PopulationRecord> records;
    return records;
}

// The reference points into the table or to the static default. Adding records leaves it valid,
// but ForgetPopulationRecords ends it, so callers read their field at once and don't keep it.
const PopulationRecord& FactsOf(IScriptable* context) {
    static const PopulationRecord undescribed;
    // The cast gives null for a null context as well as for an object that is no entity; both get
    // the undescribed facts.
    auto* entity = dynamic_cast<Entity*>(context);
    if (!entity) return undescribed;
    auto found = Records().find(entity->record.value);
    return found == Records().end() ? undescribed : found->second;
}

// The field is a template argument because a native handler is a plain function with a fixed
// signature and has no place for data of its own; each field thus gets its own handler.
template <bool PopulationRecord::*flag>
void ReadFlag(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = FactsOf(context).*flag;
}

// Named arrays, since a string literal can't be a template argument. The same names register the
// enumerations and declare the methods' result types.
constexpr char kAffiliation[] = "gamedataAffiliation";
constexpr char kNpcType[] = "gamedataNPCType";
constexpr char kQuestAffiliation[] = "gamedataNPCQuestAffiliation";

// The value of that name in the scripts' declaration of the enumeration; 0 when it has none.
template <std::string PopulationRecord::*name, const char* enumName>
void ReadEnum(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    static auto* const enumeration = static_cast<EnumType*>(TypeSystem::Get().GetType(enumName));
    // The name is turned into a value at each read, not when the record is described, so the host
    // may give a name before the scripts have declared it.
    if (result) enumeration->Write(result, enumeration->ValueOf(FactsOf(context).*name).value_or(0));
}

void GetRecordID(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* entity = dynamic_cast<Entity*>(context);
    if (result && entity) *static_cast<TweakDBID*>(result) = entity->record;
}

void GetDisplayName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* entity = dynamic_cast<Entity*>(context);
    const FlatValue* flat = entity ? TweakDB::Get().GetFlat(TweakDBIdOf(entity->record, ".displayName")) : nullptr;
    // The type is compared before the cast; with no such flat, or one that is not a String, the
    // result is left as the caller set it.
    if (result && flat && flat->Type() == TypeSystem::Get().GetType("String")) {
        *static_cast<String*>(result) = *static_cast<const String*>(flat->Data());
    }
}

void AddEnum(TypeSystem& types, const char* name) {
    // 32-bit values; the scripts' declaration gives the names.
    types.RegisterType(NewTypeObject<EnumType>(name, uint8_t{4}), types.NextAsyncTypeId());
}

}  // namespace

TweakDBID DescribePopulationRecord(std::string_view name, const PopulationRecord& facts) {
    TweakDBID id = TweakDBIdOf(name);
    TweakDB& database = TweakDB::Get();
    // A record that the database already has keeps its class and flats, and just its facts and
    // debug name are set below.
    if (!database.HasRecord(id)) {
        database.CreateRecord(id, TypeSystem::Get().GetClass(facts.vehicle ? "gamedataVehicle_Record" : "gamedataCharacter_Record"));
        String displayName = facts.displayName;
        // The flat goes in before UpdateRecord, so that the update finds it in place.
        database.AddFlat(TweakDBIdOf(id, ".displayName"), TypeSystem::Get().GetType("String"), &displayName);
        database.UpdateRecord(id);
    }
    // The id is a hash and can't be turned back into the name, so the name is noted here for the
    // debug text.
    NameTweakDBId(name);
    Records()[id.value] = facts;
    return id;
}

// Clears the facts alone; the database records and the debug names stay.
void ForgetPopulationRecords() { Records().clear(); }

void RegisterPopulationTypes(TypeSystem& types) {
    // The enumerations are registered first, as the methods below name them as result types.
    for (const char* name : {kAffiliation, kNpcType, kQuestAffiliation}) AddEnum(types, name);
    Class* puppet = types.GetClass("ScriptedPuppet");
    AddNativeFunction(FunctionKind::Member, puppet, "GetRecordID", &GetRecordID, {}, "TweakDBID");
    AddNativeFunction(FunctionKind::Member, puppet, "GetDisplayName", &GetDisplayName, {}, "String");
    AddNativeFunction(FunctionKind::Member, puppet, "GetAffiliation", &ReadEnum<&PopulationRecord::affiliation, kAffiliation>, {}, kAffiliation);
    AddNativeFunction(FunctionKind::Member, puppet, "GetNPCType", &ReadEnum<&PopulationRecord::npcType, kNpcType>, {}, kNpcType);
    AddNativeFunction(FunctionKind::Member, puppet, "GetQuestAffiliation",
                      &ReadEnum<&PopulationRecord::questAffiliation, kQuestAffiliation>, {}, kQuestAffiliation);
    AddNativeFunction(FunctionKind::Member, puppet, "IsCrowd", &ReadFlag<&PopulationRecord::crowd>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, puppet, "IsCharacterPolice", &ReadFlag<&PopulationRecord::police>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, puppet, "IsVendor", &ReadFlag<&PopulationRecord::vendor>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, puppet, "IsQuest", &ReadFlag<&PopulationRecord::quest>, {}, "Bool");
    Class* vehicle = types.GetClass("vehicleBaseObject");
    AddNativeFunction(FunctionKind::Member, vehicle, "GetAffiliation", &ReadEnum<&PopulationRecord::affiliation, kAffiliation>, {}, kAffiliation);
    AddNativeFunction(FunctionKind::Member, vehicle, "IsPlayerVehicle", &ReadFlag<&PopulationRecord::playerVehicle>, {}, "Bool");
    // Reads the same "crowd" fact as a puppet's "IsCrowd"; the record's kind decides whether it
    // means a pedestrian or a car of the traffic.
    AddNativeFunction(FunctionKind::Member, vehicle, "IsCrowdVehicle", &ReadFlag<&PopulationRecord::crowd>, {}, "Bool");
}

}  // namespace Engine
