/*
 * Keeps records and their typed values in two hash maps under one mutex, both keyed by the 64-bit
 * id computed from a name. The first call of Get registers the record classes, then seeds the
 * built-in records; the seeding looks those classes up by name, so that order is fixed. A record
 * holds only its class, while its values are separate flats found by extending the record's id
 * with a suffix. Reads therefore go straight to the flat map, and a changed flat is seen at the
 * next lookup.
 */
#include "platform/engine/tweak_db.h"

#include <zlib.h>


#include "platform/engine/entity.h"
#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

constexpr std::string_view kTemplateFlat = ".entityTemplatePath";

// Only the low 8 bits of the length are kept: a name of 260 characters stores 4. The length is 64
// bits wide, so the shift by 32 loses nothing.
TweakDBID IdOf(uint32_t crc, uint64_t length) { return TweakDBID{crc | (length & 0xFF) << 32}; }

// Passing an earlier checksum as the start continues it, so the CRC of "ab" equals the CRC of "b"
// started from the CRC of "a". The suffix form of TweakDBIdOf depends on this.
uint32_t Crc(uint32_t start, std::string_view text) {
    return static_cast<uint32_t>(crc32(start, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// The base must be registered already, since it is looked up by name here. The new class is never
// freed, as the type system keeps a plain pointer to it.
Class* AddRecordClass(TypeSystem& types, const char* name, const char* base) {
    auto* type = NewTypeObject<AbstractClass>(name, types.GetClass(base));
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Goes from base to derived: each class is registered before another names it as its base, and the
// resource reference type comes before the properties that use it.
void Register(TypeSystem& types) {
    types.RegisterType(NewTypeObject<ValueType<ResourceReference>>("raRef:CResource"), types.NextAsyncTypeId());
    AddRecordClass(types, "gamedataTweakDBRecord", "IScriptable");
    Class* spawnable = AddRecordClass(types, "gamedataSpawnableObject_Record", "gamedataTweakDBRecord");
    spawnable->AddProperty("raRef:CResource", "EntityTemplatePath", 0);
    // An entity spawned from a record keeps the record's template.
    types.GetClass("entEntity")->AddProperty("raRef:CResource", "templatePath", offsetof(Entity, templatePath));
    Class* character = AddRecordClass(types, "gamedataCharacter_Record", "gamedataSpawnableObject_Record");
    character->AddProperty("String", "DisplayName", 8);
    character->AddProperty("CName", "AppearanceName", 16);
    character->AddProperty("CName", "BaseAttitudeGroup", 24);
    Class* vehicle = AddRecordClass(types, "gamedataVehicle_Record", "gamedataSpawnableObject_Record");
    vehicle->AddProperty("String", "DisplayName", 8);
    vehicle->AddProperty("CName", "AppearanceName", 16);
    // The parts a vehicle record names by foreign key (vehicle_records.h).
    for (const char* part : {"gamedataVehicleManufacturer_Record", "gamedataVehicleUIData_Record",
                             "gamedataVehicleDriveModelData_Record", "gamedataVehicleEngineData_Record",
                             "gamedataVehicleGear_Record", "gamedataVehicleType_Record",
                             "gamedataVehicleVisualCustomizationTemplate_Record"}) {
        AddRecordClass(types, part, "gamedataTweakDBRecord");
    }
}
#pragma GCC diagnostic pop

// The game's records that this machine's game has: name, type, template, display name, appearance.
struct SeedRecord {
    const char* name;
    const char* type;
    const char* templatePath;
    const char* displayName;
    const char* appearance;
};

// Every row becomes one record with three flats in Seed. The type column must name a class that
// Register adds, or CreateRecord refuses the row.
const SeedRecord kSeedRecords[] = {
    {"Character.Panam", "gamedataCharacter_Record", "base\\characters\\entities\\main_npc\\panam.ent", "Panam Palmer",
     "panam_default"},
    {"Character.CitizenRichMaleCasual", "gamedataCharacter_Record",
     "base\\characters\\entities\\crowd\\crowd_rich_ma_casual.ent", "Citizen", "rich_ma_casual"},
    {"Character.CitizenRichFemaleCasual", "gamedataCharacter_Record",
     "base\\characters\\entities\\crowd\\crowd_rich_wa_casual.ent", "Citizen", "rich_wa_casual"},
    {"Character.Player_Puppet_Photomode", "gamedataCharacter_Record",
     "base\\characters\\entities\\player\\photo_mode\\player_photomode.ent", "V", "default"},
    {"Character.TPP_Player_Cutscene_Male", "gamedataCharacter_Record",
     "base\\characters\\entities\\player\\tpp_cutscene_ma.ent", "V", "default"},
    {"Character.TPP_Player_Cutscene_Female", "gamedataCharacter_Record",
     "base\\characters\\entities\\player\\tpp_cutscene_wa.ent", "V", "default"},
    {"Vehicle.v_standard2_archer_hella_player", "gamedataVehicle_Record",
     "base\\vehicles\\standard\\v_standard2_archer_hella__basic_player_01.ent", "Archer Hella", "default"},
    // The car that the test server's remote drivers drive.
    {"Vehicle.StandInCar", "gamedataVehicle_Record", "base\\vehicles\\standard\\v_stand_in_car.ent", "Stand-in Car",
     "default"},
};

}  // namespace

TweakDBID TweakDBIdOf(std::string_view name) { return IdOf(Crc(0, name), name.size()); }

// Works without the base's text: the low 32 bits restart the CRC and the next 8 give the length.
// For "Character.Panam" (15 characters) and ".entityTemplatePath" (19) the stored length is 34,
// the same id as hashing the joined name.
TweakDBID TweakDBIdOf(TweakDBID base, std::string_view suffix) {
    auto crc = static_cast<uint32_t>(base.value);
    uint64_t length = base.value >> 32 & 0xFF;
    // Adding to an already shortened length still agrees with the full name: 250 + 19 = 269 is
    // stored as 13 either way.
    return IdOf(Crc(crc, suffix), length + suffix.size());
}

FlatValue::FlatValue(IType* type, const void* value)
    : type_(type), data_(AllocateTypeObject(type->Size(), type->Alignment())) {
    // Assign copies onto a live value, so the raw memory has to be constructed first.
    type_->Construct(data_);
    type_->Assign(data_, value);
}

FlatValue::~FlatValue() {
    // The value is ended before its memory goes back, so that whatever it owns, such as a string's
    // text, is released.
    type_->Destruct(data_);
    FreeTypeObject(data_);
}

// Only the first call registers anything, into the type system it was given; a later or concurrent
// call returns once that work is done. The engine's start and the database's constructor can thus
// both call it in either order.
void RegisterRecordTypes(TypeSystem& types) {
    static std::once_flag once;
    std::call_once(once, [&types] { Register(types); });
}

TweakDB& TweakDB::Get() {
    static TweakDB* database = new TweakDB();  // the game's records live as long as the process
    return *database;
}

TweakDB::TweakDB() {
    RegisterRecordTypes(TypeSystem::Get());
    Seed();
}

// The type pointers are fetched once for all rows. A missing type would be null, and AddFlat would
// then refuse that flat.
void TweakDB::Seed() {
    TypeSystem& types = TypeSystem::Get();
    IType* resource = types.GetType("raRef:CResource");
    IType* text = types.GetType("String");
    IType* name = types.GetType("CName");
    for (const SeedRecord& seed : kSeedRecords) {
        std::string record = seed.name;
        ResourceReference path{ResourcePathHash(seed.templatePath)};
        String displayName = seed.displayName;
        CName appearance(seed.appearance);
        // data() yields a terminated string here because the constant views a whole literal. The
        // flats are added before the record is created and updated, the order the database expects
        // of its users.
        AddFlat(TweakDBIdOf(record + kTemplateFlat.data()), resource, &path);
        AddFlat(TweakDBIdOf(record + ".displayName"), text, &displayName);
        AddFlat(TweakDBIdOf(record + ".appearanceName"), name, &appearance);
        CreateRecord(TweakDBIdOf(record), types.GetClass(seed.type));
        UpdateRecord(TweakDBIdOf(record));
    }
}

// Null can stand for absence because CreateRecord never stores a null class.
bool TweakDB::HasRecord(TweakDBID id) const { return RecordType(id) != nullptr; }

Class* TweakDB::RecordType(TweakDBID id) const {
    std::lock_guard lock(mutex_);
    auto found = records_.find(id.value);
    return found == records_.end() ? nullptr : found->second;
}

// The pointer outlives the lock. It stays valid until SetFlat replaces that flat, as nothing else
// here removes one.
const FlatValue* TweakDB::GetFlat(TweakDBID flat) const {
    std::lock_guard lock(mutex_);
    auto found = flats_.find(flat.value);
    return found == flats_.end() ? nullptr : found->second.get();
}

bool TweakDB::AddFlat(TweakDBID flat, IType* type, const void* value) {
    if (!type || !value) return false;
    std::lock_guard lock(mutex_);
    // The check and the insertion share one lock, so of two threads adding the same flat exactly
    // one gets true and the first value stays.
    if (flats_.contains(flat.value)) return false;
    flats_.emplace(flat.value, std::make_unique<FlatValue>(type, value));
    return true;
}

bool TweakDB::SetFlat(TweakDBID flat, IType* type, const void* value) {
    if (!type || !value) return false;
    std::lock_guard lock(mutex_);
    // The new value is built before the old one is destroyed. Pointers obtained earlier from
    // GetFlat for this id dangle afterwards, so callers must fetch the flat again.
    flats_[flat.value] = std::make_unique<FlatValue>(type, value);
    return true;
}

bool TweakDB::CreateRecord(TweakDBID id, Class* type) {
    Class* recordBase = TypeSystem::Get().GetClass("gamedataTweakDBRecord");
    if (!type || !recordBase || !type->IsA(recordBase)) return false;
    std::lock_guard lock(mutex_);
    // An id already present keeps its first class, and the insertion reports false.
    return records_.emplace(id.value, type).second;
}

// Nothing is copied, since values are read from the flat map on each lookup; the result only tells
// whether the record exists.
bool TweakDB::UpdateRecord(TweakDBID id) { return HasRecord(id); }

// Looks at the flat alone, so it answers even for an id whose record was never created.
uint64_t TweakDB::TemplatePath(TweakDBID id) const {
    const FlatValue* flat = GetFlat(TweakDBIdOf(id, kTemplateFlat));
    // Types are compared by pointer, which works while one object stands for each type name. The
    // cast below depends on this check, as a flat may hold any type.
    if (!flat || flat->Type() != TypeSystem::Get().GetType("raRef:CResource")) return 0;
    return static_cast<const ResourceReference*>(flat->Data())->path;
}

}  // namespace Engine
