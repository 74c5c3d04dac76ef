// The stand-in game's own item records for tests (item_records.h): one of each kind the scripts
// tell apart (a gun, a blade, a gun without a name), and the fists with their arms.
#include "platform/engine/item_records.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/tweak_db.h"

namespace Engine {

// Fields that an entry leaves out keep the defaults of ItemRecordFacts, so each entry shows just
// what sets its kind apart. The ammo and holstered item fields refer to other entries by name, and
// those names must match exactly.
void DescribeTestItemRecords() {
    auto describe = [](const char* name, ItemRecordFacts facts) {
        // The name is handed over separately because the id is only a checksum and a length, from
        // which the text cannot be recovered.
        NameTweakDBId(name);
        DescribeItemRecord(TweakDBIdOf(name), facts);
    };
    describe("Items.Test_Handgun", {.itemType = "Wea_Handgun", .tags = {"Weapon"}, .category = "Weapon", .equipArea = "Weapon",
                                    .quality = "Rare", .displayName = "Test handgun", .description = "A handgun for tests.",
                                    .ammo = "Ammo.Test_HandgunAmmo", .magazineCapacity = 12});
    // A blade has neither ammo nor a magazine, and the extra tag MeleeWeapon distinguishes it from
    // the guns.
    describe("Items.Test_Knife", {.itemType = "Wea_Knife", .tags = {"Weapon", "MeleeWeapon"}, .category = "Weapon", .equipArea = "Weapon",
                                  .displayName = "Test knife"});
    // The display name is left out on purpose of the case: a weapon that has ammo and a magazine
    // of 30 but no name to show.
    describe("Items.Test_Nameless", {.itemType = "Wea_Rifle", .tags = {"Weapon"}, .category = "Weapon", .equipArea = "Weapon",
                                     .ammo = "Ammo.Test_HandgunAmmo", .magazineCapacity = 30});
    describe("Ammo.Test_HandgunAmmo", {.itemType = "Con_Ammo", .category = "Ammo", .displayName = "Handgun ammo"});
    describe("Items.Test_Inhaler", {.itemType = "Con_Inhaler", .category = "Consumable", .actions = {"Consume"}, .quality = "Common",
                                    .displayName = "Test inhaler", .description = "Heals a little."});
    describe("Items.Test_Jacket", {.itemType = "Clo_OuterChest", .category = "Clothing", .equipArea = "OuterChest", .quality = "Uncommon",
                                   .displayName = "Test jacket"});
    describe("Items.Test_Junk", {.itemType = "Gen_Junk", .category = "General", .displayName = "Test junk"});
    // The fists carry the tag base_fists instead of Weapon, and name the arms entry below as their
    // holstered item.
    describe("Items.w_melee_004__fists_a", {.itemType = "Wea_Fists", .tags = {"base_fists"}, .category = "Weapon", .equipArea = "BaseFists",
                                            .holsteredItem = "Items.HolsteredFists"});
    describe("Items.HolsteredFists", {.itemType = "Clo_RightArm", .equipArea = "RightArm", .placementSlots = {"AttachmentSlots.RightArm"}});
}

}  // namespace Engine
