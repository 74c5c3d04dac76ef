/*
 * Answers which appearance an item shows on an entity from two layers: the changes made by
 * scripts, kept in a map, and beneath them the appearance flat of the item's record. Both native
 * functions read their object and item through one helper, then look up or write the map.
 * Registration also seeds the head records; CreateItemAppearances empties only the map, so those
 * records stay.
 */
#include "platform/engine/item_appearances.h"

#include <map>
#include <utility>

#include "platform/engine/name_pool.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

struct HeadRecord {
    const char* name;
    const char* appearance;
};

const HeadRecord kHeads[] = {{"Items.PlayerMaTppHead", "tpp_head_ma_FPP"},
                             {"Items.PlayerWaTppHead", "tpp_head_wa_FPP"},
                             {"Items.PlayerFppHead", "fpp_head"}};

// By entity and item record.
std::map<std::pair<uint64_t, uint64_t>, CName> changed;

CName RecordAppearance(TweakDBID item) {
    const FlatValue* flat = TweakDB::Get().GetFlat(TweakDBIdOf(item, ".appearanceName"));
    // The type is compared before the cast; a missing flat or one of another type gives the empty
    // name.
    if (!flat || flat->Type() != TypeSystem::Get().GetType("CName")) return CName();
    return *static_cast<const CName*>(flat->Data());
}

// Reads the first two arguments only, so it has to be called before any further read, and the
// caller still skips the end. A null object, or one that is no Entity, gives entity id 0.
void ReadObjectAndItem(StackFrame* frame, EntityID& entity, ItemID& item) {
    Handle<IScriptable> object;
    frame->ReadArgument(&object);
    frame->ReadArgument(&item);
    auto* holder = dynamic_cast<Entity*>(object.Get());
    entity = holder ? holder->entityId : EntityID{0};
}

void GetItemAppearance(IScriptable*, StackFrame* frame, void* result, IType*) {
    EntityID entity{0};
    ItemID item{};
    ReadObjectAndItem(frame, entity, item);
    frame->SkipEndOfArguments();
    if (result) *static_cast<CName*>(result) = ItemAppearance(entity, item.tdbid);
}

void ChangeItemAppearanceByName(IScriptable*, StackFrame* frame, void*, IType*) {
    EntityID entity{0};
    ItemID item{};
    CName appearance;
    ReadObjectAndItem(frame, entity, item);
    frame->ReadArgument(&appearance);
    frame->SkipEndOfArguments();
    // Id 0 means no entity, so nothing is stored for it. The key takes only the record from the
    // item id: two items of one record on the same entity share a change.
    if (entity.hash != 0) changed[{entity.hash, item.tdbid.value}] = appearance;
}

void SeedHeads(TypeSystem& types) {
    TweakDB& records = TweakDB::Get();
    for (const HeadRecord& head : kHeads) {
        CName appearance = NamePool::Add(head.appearance);
        // The id is that of "Items.PlayerFppHead.appearanceName", for example, which
        // RecordAppearance reaches by appending the suffix to the record's id.
        records.AddFlat(TweakDBIdOf(std::string(head.name) + ".appearanceName"), types.GetType("CName"), &appearance);
        records.CreateRecord(TweakDBIdOf(head.name), types.GetClass("gamedataItem_Record"));
        records.UpdateRecord(TweakDBIdOf(head.name));
    }
}

}  // namespace

CName ItemAppearance(EntityID entity, TweakDBID item) {
    // A lookup with find adds no entry for items that were merely asked about.
    auto found = changed.find({entity.hash, item.value});
    return found == changed.end() ? RecordAppearance(item) : found->second;
}

void RegisterItemAppearanceTypes(TypeSystem& types) {
    Class* transactions = types.GetClass("gameTransactionSystem");
    AddNativeFunction(FunctionKind::Member, transactions, "GetItemAppearance", &GetItemAppearance, {"handle:gameObject", "gameItemID"},
                      "CName");
    AddNativeFunction(FunctionKind::Member, transactions, "ChangeItemAppearanceByName", &ChangeItemAppearanceByName,
                      {"handle:gameObject", "gameItemID", "CName"}, "");
    SeedHeads(types);
}

void CreateItemAppearances() { changed.clear(); }

}  // namespace Engine
