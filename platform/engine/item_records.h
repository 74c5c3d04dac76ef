#pragma once
// What the game's database says of an item record, held in one place for every reader: its item
// type ("Wea_Katana", "Cyb_StrongArms") through "TweakDBInterface.GetItemTypeName" and the item
// type's anim-feature index through "TweakDBInterface.GetItemTypeAnimFeatureIndex"; its tags
// ("MeleeWeapon") through "TweakDBInterface.ItemRecordHasTag" and, as the flat "Record.tags",
// "TweakDBInterface.GetCNameArray"; its sound set name as the flat "Record.audioName" through
// "TweakDBInterface.GetCName" (record_flats.h); its category ("Clothing") through
// "TweakDBInterface.GetItemCategoryName", its equipment area ("gamedataEquipmentArea", see
// kEquipmentAreas) through "TweakDBInterface.GetItemEquipArea" and its placement slots
// ("AttachmentSlots.RightArm") through "TweakDBInterface.ItemRecordHasPlacementSlot"; its use
// actions ("Eat", "Drink", "Consume") through "TweakDBInterface.ItemRecordHasAction", its quality
// ("Rare") through "GetItemQualityName", its localised name and description through
// "GetItemDisplayName" and "GetItemDescription", and the record of its holstered arms through
// "GetItemHolsteredItem". "TweakDBInterface.HasItemRecord" tells whether the database has the item.
// A weapon's ammunition record and magazine capacity are what held_weapons.h answers of its
// objects. A record the host did not describe has the type and category "None", the index -1,
// the area Invalid, no tags, no placement slots, no actions, no quality, empty texts, no
// holstered item, no sound set, no ammunition and a capacity of 0. Any thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// The game's equipment areas; an area's value is its place here.
inline constexpr std::array<std::string_view, 28> kEquipmentAreas = {
    "Invalid",       "Weapon",          "Head",          "Face",           "OuterChest",          "InnerChest",
    "Legs",          "Feet",            "Outfit",        "RightArm",       "BaseFists",           "UnderwearTop",
    "UnderwearBottom", "ArmsCW",        "HandsCW",       "EyesCW",         "FrontalCortexCW",     "SystemReplacementCW",
    "NervousSystemCW", "MusculoskeletalSystemCW", "CardiovascularSystemCW", "ImmuneSystemCW", "IntegumentarySystemCW",
    "LegsCW",        "QuickSlot",       "Consumable",    "Gadget",         "PersonalLink"};

// The area's value; 0 (Invalid) for a name that is no area.
int32_t EquipmentAreaValue(std::string_view name);

struct ItemRecordFacts {
    std::string itemType;
    std::vector<std::string> tags;
    std::string audioName;
    std::string category;
    std::string equipArea;  // one of kEquipmentAreas; empty for none
    std::vector<std::string> placementSlots;
    std::vector<std::string> actions;
    std::string quality;
    std::string displayName;
    std::string description;
    std::string holsteredItem;  // a record name; empty for none
    std::string ammo;           // the ammunition's record name; empty for none
    int32_t magazineCapacity = 0;  // the rounds a full magazine holds; 0 for none
};

// The area a described record is equipped in; 0 (Invalid) for none.
int32_t ItemEquipArea(TweakDBID record);
// The holstered arms of a described weapon record; 0 for none.
TweakDBID HolsteredItemOf(TweakDBID record);
// The item type of a described record; "None" for none.
CName ItemTypeOf(TweakDBID record);
// The ammunition record of a described weapon record; 0 for none.
TweakDBID AmmoOf(TweakDBID record);
// The magazine capacity of a described weapon record; 0 for none.
int32_t MagazineCapacityOf(TweakDBID record);

// Host side: the record's facts from now on, in place of what it had. The database gains the
// record when it lacks it: a weapon record for the item types "Wea_…", else an item record.
void DescribeItemRecord(TweakDBID record, const ItemRecordFacts& facts);
void ForgetItemRecords();
// Host side: the stand-in game's own item records for tests: "Items.Test_Handgun" (a weapon
// shooting "Ammo.Test_HandgunAmmo", 12 rounds a magazine), "Ammo.Test_HandgunAmmo" ("Con_Ammo"),
// "Items.Test_Knife" (a melee weapon, "Wea_Knife"), "Items.Test_Nameless" (a rifle without a
// display name, 30 rounds of "Ammo.Test_HandgunAmmo"), "Items.Test_Inhaler" (a consumable to
// use), "Items.Test_Jacket" (clothing worn as "OuterChest"), "Items.Test_Junk" (general), and the
// fists "Items.w_melee_004__fists_a" with their arms; each keeps its name for
// "TDBID.ToStringDEBUG".
void DescribeTestItemRecords();
// The anim-feature index of an item type, the same in every run; -1 for none.
int32_t ItemTypeAnimFeatureIndex(CName itemType);

// Engine side, for the flats' readers: the flat's value when it is the "audioName" or "tags" of
// a described record.
std::optional<CName> DescribedNameFlat(TweakDBID flat);
std::optional<std::vector<CName>> DescribedNameListFlat(TweakDBID flat);

// After RegisterPlayerItemTypes, which registers the item record types.
void RegisterItemRecordFunctions(TypeSystem& types);

}  // namespace Engine
