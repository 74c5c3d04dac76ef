/*
 * Stores the facts the host describes about item records and answers the scripts and the engine
 * from them. DescribeItemRecord turns the strings into names and ids, creates the database record
 * and files the facts under the record's id, with two index entries that lead from a flat's id
 * back to its record. Readers get copies, made under one mutex, so no reference into the maps
 * outlives the lock. An undescribed record reads as default facts: empty names, empty lists, zero
 * numbers. The script functions are thin readers over this store, except HasItemRecord, which asks
 * the database.
 */
#include "platform/engine/item_records.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/engine/enum_type.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/tweak_db.h"

namespace Engine {
namespace {

// The stand-in's item types with an anim feature; an index is its place here.
constexpr std::array<std::string_view, 27> kAnimatedItemTypes = {
    "Wea_Fists",      "Wea_Handgun",     "Wea_Revolver",       "Wea_Rifle",           "Wea_AssaultRifle", "Wea_SubmachineGun",
    "Wea_Shotgun",    "Wea_ShotgunDual", "Wea_SniperRifle",    "Wea_PrecisionRifle",  "Wea_LightMachineGun",
    "Wea_HeavyMachineGun", "Wea_Katana", "Wea_LongBlade",      "Wea_ShortBlade",      "Wea_Knife",        "Wea_Machete",
    "Wea_Chainsword", "Wea_Sword",       "Wea_Hammer",         "Wea_OneHandedClub",   "Wea_TwoHandedClub", "Wea_Melee",
    "Cyb_StrongArms", "Cyb_MantisBlades", "Cyb_NanoWires",     "Cyb_Launcher"};

// DescribeItemRecord fills the first six fields by position, so their order has to match its
// initializer; later fields are set by name there.
struct Described {
    CName itemType;
    std::vector<CName> tags;
    CName audioName;
    CName category;
    int32_t equipArea = 0;
    std::vector<TweakDBID> placementSlots;
    std::vector<CName> actions;
    CName quality;
    std::string displayName;
    std::string description;
    TweakDBID holsteredItem{};
    TweakDBID ammo{};
    int32_t magazineCapacity = 0;
};

// Tells which of a record's two indexed flats an id belongs to, so that a tag list is not answered
// as an audio name.
enum class NameFlat { kAudioName, kTags };

struct FlatOwner {
    uint64_t record;
    NameFlat flat;
};

// The mutex guards both maps together. Each record named in the flats has its entry in the
// described map, because both are written, and both cleared, under one lock.
struct ItemRecords {
    std::mutex mutex;
    std::unordered_map<uint64_t, Described> described;
    std::unordered_map<uint64_t, FlatOwner> flats;
};

ItemRecords& Records() {
    // Built on first use, which the language makes safe when several threads arrive at once.
    static ItemRecords records;
    return records;
}

// Returns a copy, so callers can use the facts after the lock is released. A missing record gives
// default facts rather than an error.
Described FactsOf(TweakDBID record) {
    ItemRecords& records = Records();
    std::lock_guard lock(records.mutex);
    auto found = records.described.find(record.value);
    return found == records.described.end() ? Described{} : found->second;
}

// The record that owns the flat, with its facts; false for any other flat.
bool OwnerOf(TweakDBID flat, NameFlat kind, Described* facts) {
    ItemRecords& records = Records();
    std::lock_guard lock(records.mutex);
    auto owner = records.flats.find(flat.value);
    // A known flat of the other kind is refused too. Past this line the record is sure to be
    // described, so the lookup with at cannot throw.
    if (owner == records.flats.end() || owner->second.flat != kind) return false;
    *facts = records.described.at(owner->second.record);
    return true;
}

void AddToDatabase(TweakDBID record, std::string_view itemType) {
    // The prefix decides the class: "Wea_Knife" becomes a weapon record, "Cyb_Launcher" a plain
    // item record.
    const char* type = itemType.starts_with("Wea_") ? "gamedataWeaponItem_Record" : "gamedataItem_Record";
    TweakDB::Get().CreateRecord(record, TypeSystem::Get().GetClass(CName(type)));
}

// This and the functions below follow one pattern: read the arguments in their declared order,
// skip to the end, and write only if the caller gave a place for the result.
void GetItemTypeName(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    if (result) *static_cast<CName*>(result) = FactsOf(record).itemType;
}

void GetItemTypeAnimFeatureIndex(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    // An undescribed record has no type name, so it gets -1 like any type outside the table.
    if (result) *static_cast<int32_t*>(result) = ItemTypeAnimFeatureIndex(FactsOf(record).itemType);
}

void ItemRecordHasTag(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    CName tag;
    frame->ReadArgument(&record);
    frame->ReadArgument(&tag);
    frame->SkipEndOfArguments();
    std::vector<CName> tags = FactsOf(record).tags;
    if (result) *static_cast<bool*>(result) = std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void GetItemCategoryName(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    if (result) *static_cast<CName*>(result) = FactsOf(record).category;
}

void GetItemEquipArea(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = FactsOf(record).equipArea;
}

void ItemRecordHasPlacementSlot(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{}, slot{};
    frame->ReadArgument(&record);
    frame->ReadArgument(&slot);
    frame->SkipEndOfArguments();
    std::vector<TweakDBID> slots = FactsOf(record).placementSlots;
    // A zero slot id answers false before the list is searched, so an unset id never counts as a
    // slot.
    if (result) *static_cast<bool*>(result) = slot.value && std::find(slots.begin(), slots.end(), slot) != slots.end();
}

void ItemRecordHasAction(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    CName action;
    frame->ReadArgument(&record);
    frame->ReadArgument(&action);
    frame->SkipEndOfArguments();
    std::vector<CName> actions = FactsOf(record).actions;
    if (result) *static_cast<bool*>(result) = std::find(actions.begin(), actions.end(), action) != actions.end();
}

void GetItemQualityName(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    if (result) *static_cast<CName*>(result) = FactsOf(record).quality;
}

void GetItemDisplayName(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    if (result) *static_cast<String*>(result) = String(FactsOf(record).displayName);
}

void GetItemDescription(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    if (result) *static_cast<String*>(result) = String(FactsOf(record).description);
}

void GetItemHolsteredItem(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    if (result) *static_cast<TweakDBID*>(result) = FactsOf(record).holsteredItem;
}

// An item record of the database: described, or one of the game's own item records.
void HasItemRecord(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    // Asks the database, not the described facts, so records made elsewhere count too, such as the
    // heads seeded in item_appearances.cpp. An unknown record has no type and answers false.
    Class* type = TweakDB::Get().RecordType(record);
    if (result) *static_cast<bool*>(result) = type && type->IsA(TypeSystem::Get().GetClass("gamedataItem_Record"));
}

}  // namespace

// The position in kEquipmentAreas is the value, the same numbering that
// RegisterItemRecordFunctions gives the script enum. An unknown name gives 0, which is also the
// value of the first area, so the two cannot be told apart.
int32_t EquipmentAreaValue(std::string_view name) {
    auto found = std::find(kEquipmentAreas.begin(), kEquipmentAreas.end(), name);
    return found == kEquipmentAreas.end() ? 0 : static_cast<int32_t>(found - kEquipmentAreas.begin());
}

int32_t ItemEquipArea(TweakDBID record) { return FactsOf(record).equipArea; }

TweakDBID HolsteredItemOf(TweakDBID record) { return FactsOf(record).holsteredItem; }

CName ItemTypeOf(TweakDBID record) { return FactsOf(record).itemType; }

TweakDBID AmmoOf(TweakDBID record) { return FactsOf(record).ammo; }

int32_t MagazineCapacityOf(TweakDBID record) { return FactsOf(record).magazineCapacity; }

// Describing a record again replaces all its facts; nothing is merged with the earlier ones. The
// facts are completed before the lock is taken, so that the name pool and the database are not
// called while it is held.
void DescribeItemRecord(TweakDBID record, const ItemRecordFacts& facts) {
    Described described{NamePool::Add(facts.itemType), {}, NamePool::Add(facts.audioName), NamePool::Add(facts.category),
                        EquipmentAreaValue(facts.equipArea), {}};
    for (const std::string& tag : facts.tags) described.tags.push_back(NamePool::Add(tag));
    for (const std::string& slot : facts.placementSlots) described.placementSlots.push_back(TweakDBIdOf(slot));
    for (const std::string& action : facts.actions) described.actions.push_back(NamePool::Add(action));
    described.quality = NamePool::Add(facts.quality);
    described.displayName = facts.displayName;
    described.description = facts.description;
    // Without a name the id stays zero, which tells readers that there is no such item; the ammo
    // below follows the same rule.
    if (!facts.holsteredItem.empty()) described.holsteredItem = TweakDBIdOf(facts.holsteredItem);
    if (!facts.ammo.empty()) described.ammo = TweakDBIdOf(facts.ammo);
    // A negative capacity is stored as 0, so readers need not expect one below zero.
    described.magazineCapacity = std::max(facts.magazineCapacity, 0);
    AddToDatabase(record, facts.itemType);
    ItemRecords& records = Records();
    std::lock_guard lock(records.mutex);
    records.described[record.value] = std::move(described);
    // The key is the record's id with the flat's suffix appended, the same id that CarriedLoot
    // builds for ".tags", so a flat can be answered without knowing its record.
    records.flats[TweakDBIdOf(record, ".audioName").value] = {record.value, NameFlat::kAudioName};
    records.flats[TweakDBIdOf(record, ".tags").value] = {record.value, NameFlat::kTags};
}

// Clears both maps under one lock, so that no index entry is left pointing at a forgotten record.
// The records created in the database are not removed here, so HasItemRecord may still find them.
void ForgetItemRecords() {
    ItemRecords& records = Records();
    std::lock_guard lock(records.mutex);
    records.described.clear();
    records.flats.clear();
}

// The result is the place in the table: "Wea_Fists" gives 0, "Wea_Handgun" 1 and "Cyb_Launcher"
// 26, the last of 27. Moving or inserting an entry shifts the numbers scripts receive, so new
// types belong at the end.
int32_t ItemTypeAnimFeatureIndex(CName itemType) {
    for (size_t i = 0; i < kAnimatedItemTypes.size(); ++i) {
        if (CName(kAnimatedItemTypes[i]) == itemType) return static_cast<int32_t>(i);
    }
    return -1;
}

// No value means that the flat is not a described audio name, which lets callers tell it from a
// described record whose name is empty.
std::optional<CName> DescribedNameFlat(TweakDBID flat) {
    Described facts;
    if (!OwnerOf(flat, NameFlat::kAudioName, &facts)) return std::nullopt;
    return facts.audioName;
}

// An empty list means a described record without tags; no value means the flat belongs to no
// described record.
std::optional<std::vector<CName>> DescribedNameListFlat(TweakDBID flat) {
    Described facts;
    if (!OwnerOf(flat, NameFlat::kTags, &facts)) return std::nullopt;
    return facts.tags;
}

void RegisterItemRecordFunctions(TypeSystem& types) {
    Class* records = NewTypeObject<AbstractClass>("gamedataTweakDBInterface", types.GetClass("IScriptable"));
    // The class is registered before any function is added to it.
    types.RegisterType(records, types.NextAsyncTypeId());
    // Both directions are set, so that the script name and the native name lead to each other.
    types.SetScriptToNative("TweakDBInterface", "gamedataTweakDBInterface");
    types.SetNativeToScript("gamedataTweakDBInterface", "TweakDBInterface");
    AddNativeFunction(FunctionKind::Static, records, "GetItemTypeName", &GetItemTypeName, {"TweakDBID"}, "CName");
    AddNativeFunction(FunctionKind::Static, records, "GetItemTypeAnimFeatureIndex", &GetItemTypeAnimFeatureIndex, {"TweakDBID"},
                      "Int32");
    AddNativeFunction(FunctionKind::Static, records, "ItemRecordHasTag", &ItemRecordHasTag, {"TweakDBID", "CName"}, "Bool");
    // Four bytes wide, to match the int32_t that GetItemEquipArea writes as its result. It is
    // registered before that function, whose signature names it.
    auto* areas = NewTypeObject<EnumType>("gamedataEquipmentArea", uint8_t{4});
    std::vector<std::pair<std::string, int64_t>> values;
    // Each area's value is its index, so the enum and EquipmentAreaValue agree as long as both use
    // this table.
    for (size_t i = 0; i < kEquipmentAreas.size(); ++i) values.emplace_back(kEquipmentAreas[i], static_cast<int64_t>(i));
    areas->SetValues(std::move(values));
    types.RegisterType(areas, types.NextAsyncTypeId());
    AddNativeFunction(FunctionKind::Static, records, "GetItemCategoryName", &GetItemCategoryName, {"TweakDBID"}, "CName");
    AddNativeFunction(FunctionKind::Static, records, "GetItemEquipArea", &GetItemEquipArea, {"TweakDBID"}, "gamedataEquipmentArea");
    AddNativeFunction(FunctionKind::Static, records, "ItemRecordHasPlacementSlot", &ItemRecordHasPlacementSlot, {"TweakDBID", "TweakDBID"},
                      "Bool");
    AddNativeFunction(FunctionKind::Static, records, "ItemRecordHasAction", &ItemRecordHasAction, {"TweakDBID", "CName"}, "Bool");
    AddNativeFunction(FunctionKind::Static, records, "GetItemQualityName", &GetItemQualityName, {"TweakDBID"}, "CName");
    AddNativeFunction(FunctionKind::Static, records, "GetItemDisplayName", &GetItemDisplayName, {"TweakDBID"}, "String");
    AddNativeFunction(FunctionKind::Static, records, "GetItemDescription", &GetItemDescription, {"TweakDBID"}, "String");
    AddNativeFunction(FunctionKind::Static, records, "GetItemHolsteredItem", &GetItemHolsteredItem, {"TweakDBID"}, "TweakDBID");
    AddNativeFunction(FunctionKind::Static, records, "HasItemRecord", &HasItemRecord, {"TweakDBID"}, "Bool");
}

}  // namespace Engine
