/*
 * Keeps a table of what each character carries and wears, and answers the transaction system's
 * script calls from it. A handler reads its arguments off the stack frame, narrows the object to a
 * character and then works on that character's outfit: OutfitOf makes one when needed, FindOutfit
 * only looks. One unit of an item moves between the carried amounts and a slot. Whether its visual
 * is attached is worked out on each question from the frame it entered, so nothing has to run per
 * frame.
 */
#include "platform/engine/attachment_slots.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/engine/engine_time.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/hud_notices.h"
#include "platform/engine/item_drops.h"
#include "platform/engine/player_items.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/value_function.h"

namespace Engine {
namespace {

// The item worn in one slot. The entry frame is all that is stored about the visual's progress;
// VisualAttached compares it with the current frame.
struct SlotContent {
    TweakDBID item{};
    uint64_t enteredFrame = 0;
    Handle<IScriptable> visual;  // made once attached, so that every answer is the same object
};

// One character's inventory and slots; `owner` tells a live character from a gone one whose id
// came back.
struct Outfit {
    WeakHandle<Entity> owner;
    std::map<uint64_t, int32_t> carried;  // amount by item record
    // Presence of the key makes a slot ready; the stored bool is not read.
    std::map<uint64_t, bool> readySlots;
    std::map<uint64_t, SlotContent> slots;
};

// Keyed by the entity id's hash, which a later entity can share. A lookup therefore has to go
// through FindOutfit, which checks the owner too.
std::unordered_map<uint64_t, Outfit> outfits;
int32_t visualDelayFrames = 0;

// Null for a null object or one that is not a "gamePuppet". The static cast is valid only because
// of that type check, so the check has to come first.
Entity* AsCharacter(IScriptable* object) {
    if (!object || !object->GetType()->IsA(TypeSystem::Get().GetClass("gamePuppet"))) return nullptr;
    return static_cast<Entity*>(object);
}

// An entry counts only if its owner is this very object and still alive. The address alone is not
// enough, since a new entity may be placed where a gone one was; the expiry check catches that
// case.
Outfit* FindOutfit(const Entity& entity) {
    auto found = outfits.find(entity.entityId.hash);
    if (found == outfits.end() || found->second.owner.instance != &entity || found->second.owner.Expired()) return nullptr;
    return &found->second;
}

// Gone characters' outfits go when another one is made, not each frame.
Outfit& OutfitOf(Entity& entity) {
    if (Outfit* known = FindOutfit(entity)) return *known;
    std::erase_if(outfits, [](const auto& entry) { return entry.second.owner.Expired(); });
    Outfit& outfit = outfits[entity.entityId.hash];
    // The id may still have an entry whose owner is another object that has not expired, which the
    // purge above leaves in place. Resetting it keeps the old contents from passing to this
    // entity.
    outfit = Outfit{};
    outfit.owner = WeakHandle<Entity>(Handle<Entity>(&entity));
    return outfit;
}

// The local player is recognised by identity, so readySlots is not consulted for it.
bool SlotReady(const Entity& entity, const Outfit& outfit, TweakDBID slot) {
    return &entity == LocalPlayer().Get() || outfit.readySlots.contains(slot.value);
}

bool VisualAttached(const SlotContent& content) {
    // An item that entered at frame 10 with a delay of 3 is attached from frame 13 on. The sign
    // test must come first: -1 cast to unsigned would wrap the sum to 9, and the item would count
    // as attached at once.
    return visualDelayFrames >= 0 && CurrentEngineTime().frame >= content.enteredFrame + static_cast<uint64_t>(visualDelayFrames);
}

// Every condition is tested before anything changes, so a refusal leaves both the carried amounts
// and the slots as they were.
bool PutInSlot(Entity& character, TweakDBID slot, TweakDBID item) {
    Outfit& outfit = OutfitOf(character);
    auto carried = outfit.carried.find(item.value);
    if (!SlotReady(character, outfit, slot) || outfit.slots.contains(slot.value)) return false;
    if (carried == outfit.carried.end() || carried->second <= 0) return false;
    // Entries that reach zero are removed, so CarriedItems does not list them. With two carried,
    // one stays behind; with one, the record disappears.
    if (--carried->second == 0) outfit.carried.erase(carried);
    // The new content starts without a visual, so AttachedItemObject makes a fresh object for this
    // item.
    outfit.slots[slot.value] = SlotContent{item, CurrentEngineTime().frame, {}};
    return true;
}

// An item entered the slot and its visual is not attached yet.
bool SlotSpawning(Entity& character, TweakDBID slot) {
    const Outfit* outfit = FindOutfit(character);
    // The default iterator only fills the other branch when there is no outfit; the return tests
    // the outfit before touching it. With a negative delay a filled slot goes on answering true.
    auto found = outfit ? outfit->slots.find(slot.value) : std::map<uint64_t, SlotContent>::const_iterator{};
    return outfit && found != outfit->slots.end() && !VisualAttached(found->second);
}

bool TakeFromSlot(Entity& character, TweakDBID slot) {
    Outfit& outfit = OutfitOf(character);
    auto found = outfit.slots.find(slot.value);
    if (found == outfit.slots.end()) return false;
    // Adds the record at zero first if it was used up, so the item can be put back on. This has to
    // precede the erase, which ends the content that `found` refers to.
    ++outfit.carried[found->second.item.value];
    outfit.slots.erase(found);
    return true;
}

// Null objects, non-characters, amounts below one and the empty record are refused. Money given to
// the local player goes to its balance instead of the outfit and raises no item notice here, but
// the item-added event still follows.
void GiveItem(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    ItemID item{};
    int32_t amount = 0;
    frame->ReadArgument(&object);
    frame->ReadArgument(&item);
    frame->ReadArgument(&amount);
    frame->SkipEndOfArguments();
    Entity* character = AsCharacter(object.Get());
    bool given = character && amount > 0 && item.tdbid.value != 0;
    bool money = given && character == LocalPlayer().Get() && item.tdbid == MoneyItem().tdbid;
    if (money) GivePlayerMoney(amount);
    // Only the record part of the id is kept, so items that differ in the other parts add up under
    // one amount. The amount is booked before the notice and the event are raised.
    if (given && !money) OutfitOf(*character).carried[item.tdbid.value] += amount;
    if (given && !money && character == LocalPlayer().Get()) RaiseItemNotice(item);
    if (result) *static_cast<bool*>(result) = given;
    if (given) RaiseItemAdded(character, item);
}

bool MakeSlotReady(Entity& character, TweakDBID slot) {
    if (slot.value == 0) return false;
    OutfitOf(character).readySlots[slot.value] = true;
    return true;
}

// Uses FindOutfit, so that merely asking does not create an outfit; a character without one has
// every slot empty.
bool SlotEmpty(Entity& character, TweakDBID slot) {
    const Outfit* outfit = FindOutfit(character);
    return !outfit || !outfit->slots.contains(slot.value);
}

// The calls on (object, slot): `answer` for a character, `otherwise` for anything else.
template <bool (*answer)(Entity& character, TweakDBID slot), bool otherwise>
void SlotCall(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    TweakDBID slot{};
    frame->ReadArgument(&object);
    frame->ReadArgument(&slot);
    frame->SkipEndOfArguments();
    Entity* character = AsCharacter(object.Get());
    // Both the answer and the fallback are template arguments, so each instantiation has the plain
    // signature a native handler needs.
    bool answered = character ? answer(*character, slot) : otherwise;
    if (result) *static_cast<bool*>(result) = answered;
}

void AddItemToSlot(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    TweakDBID slot{};
    ItemID item{};
    frame->ReadArgument(&object);
    frame->ReadArgument(&slot);
    frame->ReadArgument(&item);
    frame->SkipEndOfArguments();
    Entity* character = AsCharacter(object.Get());
    bool put = character && PutInSlot(*character, slot, item.tdbid);
    if (result) *static_cast<bool*>(result) = put;
}

ItemID FromTDBID(TweakDBID record) { return ItemID{record, 0, 0, 0, 0}; }

bool ItemIsValid(ItemID item) { return item.tdbid.value != 0; }

}  // namespace

// Read at each question rather than stored per item, so a change also applies to items already in
// their slots.
void SetSlotVisualDelay(int32_t frames) { visualDelayFrames = frames; }

// Skips the checks of PutInSlot: the slot need not be ready nor the item carried. Whatever was in
// the slot is dropped, not returned to the carried amounts.
void WearInSlot(const Handle<Entity>& character, TweakDBID slot, TweakDBID item) {
    if (!character) return;
    Outfit& outfit = OutfitOf(*character.Get());
    outfit.slots.erase(slot.value);
    if (item.value == 0) return;
    outfit.slots[slot.value] = SlotContent{item, CurrentEngineTime().frame, {}};
}

void AddCarriedItem(Entity& character, TweakDBID item, int32_t amount) {
    if (item.value != 0 && amount > 0) OutfitOf(character).carried[item.value] += amount;
}

// Returns a copy in order of record value, so the caller may take items away while walking it.
std::vector<std::pair<TweakDBID, int32_t>> CarriedItems(const Entity& character) {
    std::vector<std::pair<TweakDBID, int32_t>> items;
    const Outfit* outfit = FindOutfit(character);
    if (!outfit) return items;
    for (const auto& [record, amount] : outfit->carried) items.emplace_back(TweakDBID{record}, amount);
    return items;
}

bool TakeCarriedItem(Entity& character, TweakDBID item, int32_t amount) {
    Outfit* outfit = FindOutfit(character);
    auto found = outfit ? outfit->carried.find(item.value) : std::map<uint64_t, int32_t>::iterator{};
    if (!outfit || found == outfit->carried.end() || amount <= 0) return false;
    // Takes no more than there is: asking for 5 of 3 removes all 3 and still answers true.
    found->second -= std::min(amount, found->second);
    if (found->second == 0) outfit->carried.erase(found);
    return true;
}

std::vector<SlottedItem> SlottedItems(const Entity& entity) {
    std::vector<SlottedItem> items;
    const Outfit* outfit = FindOutfit(entity);
    if (!outfit) return items;
    for (const auto& [slot, content] : outfit->slots) items.push_back({TweakDBID{slot}, content.item});
    return items;
}

Handle<IScriptable> AttachedItemObject(const Entity& entity, TweakDBID slot) {
    Outfit* outfit = FindOutfit(entity);
    auto found = outfit ? outfit->slots.find(slot.value) : std::map<uint64_t, SlotContent>::iterator{};
    if (!outfit || found == outfit->slots.end() || !VisualAttached(found->second)) return {};
    SlotContent& content = found->second;
    // Made on the first question after attachment and kept until the slot's content is replaced or
    // removed.
    if (!content.visual) content.visual = NewItemObject(ItemID{content.item, 0, 0, 0, 0});
    return content.visual;
}

// The argument types listed for each function have to match the order in which its handler reads
// them from the frame.
void RegisterAttachmentSlotTypes(TypeSystem& types) {
    AddNativeFunction(FunctionKind::Static, StructStatics(CName("gameItemID")), "FromTDBID", &ValueHandler<&FromTDBID>, {"TweakDBID"},
                      "gameItemID");
    AddNativeFunction(FunctionKind::Static, StructStatics(CName("gameItemID")), "IsValid", &ValueHandler<&ItemIsValid>, {"gameItemID"}, "Bool");
    Class* system = types.GetClass("gameTransactionSystem");
    AddNativeFunction(FunctionKind::Member, system, "GiveItem", &GiveItem, {"handle:gameObject", "gameItemID", "Int32"}, "Bool");
    AddNativeFunction(FunctionKind::Member, system, "InitializeSlot", &SlotCall<&MakeSlotReady, false>, {"handle:gameObject", "TweakDBID"}, "Bool");
    AddNativeFunction(FunctionKind::Member, system, "AddItemToSlot", &AddItemToSlot, {"handle:gameObject", "TweakDBID", "gameItemID"},
                      "Bool");
    AddNativeFunction(FunctionKind::Member, system, "RemoveItemFromSlot", &SlotCall<&TakeFromSlot, false>, {"handle:gameObject", "TweakDBID"},
                      "Bool");
    // The fallback is true here, unlike the other slot calls: something that is not a character
    // has nothing in its slot.
    AddNativeFunction(FunctionKind::Member, system, "IsSlotEmpty", &SlotCall<&SlotEmpty, true>, {"handle:gameObject", "TweakDBID"}, "Bool");
    AddNativeFunction(FunctionKind::Member, system, "IsSlotSpawning", &SlotCall<&SlotSpawning, false>, {"handle:gameObject", "TweakDBID"},
                      "Bool");
}

bool PutCarriedInSlot(Entity& character, TweakDBID slot, TweakDBID item) { return PutInSlot(character, slot, item); }

}  // namespace Engine
