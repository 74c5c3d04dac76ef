// The game facts the HUD reads, as the game's scripts ask them: the entries a script forces shown
// or hidden, the map's place, the photo mode and braindance flags, and the held weapon's magazine,
// ammunition and kind.
#include <string>

#include "platform/engine/blackboard_definitions.h"
#include "platform/engine/district.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/hud_entries.h"
#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// Each query returns plain text, so a test compares a whole state in one string. Force converts a
// bare integer with IntEnum, which lets a test send a value outside the enumeration. Kind has a
// separate answer "both", so an item counted as ranged and melee at once would show up instead of
// passing as one of them.
const char* kHudFactsScript = R"~(
module Test.HudFacts

public func Yes(value: Bool) -> String {
  return value ? "yes" : "no";
}

public func Force(entry: CName, visibility: Int32) {
  GameInstance.GetUISystem(GetGameInstance()).SetHudEntryForcedVisibility(entry, IntEnum<worlduiEntryVisibility>(visibility));
}

public func Place() -> String {
  let defs = GetAllBlackboardDefs();
  return GameInstance.GetBlackboardSystem(GetGameInstance()).Get(defs.UI_Map).GetString(defs.UI_Map.currentLocation);
}

public func SetPlace(text: String) {
  let defs = GetAllBlackboardDefs();
  GameInstance.GetBlackboardSystem(GetGameInstance()).Get(defs.UI_Map).SetString(defs.UI_Map.currentLocation, text);
}

public func Modes() -> String {
  let defs = GetAllBlackboardDefs();
  let boards = GameInstance.GetBlackboardSystem(GetGameInstance());
  return "menu " + Yes(boards.Get(defs.UI_System).GetBool(defs.UI_System.IsInMenu))
    + " photo " + Yes(boards.Get(defs.PhotoMode).GetBool(defs.PhotoMode.IsActive))
    + " braindance " + Yes(boards.Get(defs.Braindance).GetBool(defs.Braindance.IsActiveBraindance));
}

public func Held() -> String {
  let weapon = GetPlayer(GetGameInstance()).GetActiveWeapon();
  let ammo = WeaponObject.GetAmmoType(weapon);
  return IntToString(WeaponObject.GetMagazineAmmoCount(weapon)) + "/" + IntToString(WeaponObject.GetMagazineCapacity(weapon))
    + " " + (ItemID.IsValid(ammo) ? TDBID.ToStringDEBUG(ItemID.GetTDBID(ammo)) : "no ammo");
}

public func Kind(record: TweakDBID) -> String {
  let item = ItemID.FromTDBID(record);
  let ranged = WeaponObject.IsRanged(item);
  let melee = WeaponObject.IsMelee(item);
  return ranged && melee ? "both" : ranged ? "ranged" : melee ? "melee" : "neither";
}
)~";

// Brings the script up first and then describes the test item records that the weapon tests hold.
class HudFacts : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/hud_facts.reds", kHudFactsScript);
        ASSERT_FALSE(HasFatalFailure());
        Engine::DescribeTestItemRecords();
    }
    // The item records are dropped before the base fixture tears down, so those a test described
    // do not reach the next one.
    void TearDown() override {
        Engine::ForgetItemRecords();
        GameApiTest::TearDown();
    }
    std::string Text(const char* function) { return Call<Engine::String>(std::string("Test.HudFacts.") + function); }
    // Flags are written as the integers 1 and 0, while the script's Modes reads the same fields
    // with GetBool; the tests rely on both seeing one value.
    static void SetFlag(const char* definition, const char* field, bool on) {
        Engine::GlobalBlackboard(Engine::CName(definition))->SetInt(Engine::CName(field), on ? 1 : 0);
    }
};

// Two entries are forced in opposite ways, so a change to one that leaked into the other would
// show.
TEST_F(HudFacts, AForcedEntryKeepsItsVisibilityUntilTheTierRulesItAgain) {
    const Engine::CName crosshair("crosshair"), hint("input_hint");
    EXPECT_EQ(Engine::HudEntryVisibility(crosshair), Engine::kHudEntryTierVisibility);
    ASSERT_TRUE(CallVoid("Test.HudFacts.Force", crosshair, Engine::kHudEntryForceHide));
    ASSERT_TRUE(CallVoid("Test.HudFacts.Force", hint, Engine::kHudEntryForceShow));
    EXPECT_EQ(Engine::HudEntryVisibility(crosshair), Engine::kHudEntryForceHide);
    EXPECT_EQ(Engine::HudEntryVisibility(hint), Engine::kHudEntryForceShow);
    // 7 lies outside 0 to 2, so the crosshair keeps the 0 it was forced to before.
    ASSERT_TRUE(CallVoid("Test.HudFacts.Force", crosshair, 7));
    EXPECT_EQ(Engine::HudEntryVisibility(crosshair), Engine::kHudEntryForceHide) << "no such visibility";
    ASSERT_TRUE(CallVoid("Test.HudFacts.Force", crosshair, Engine::kHudEntryTierVisibility));
    EXPECT_EQ(Engine::HudEntryVisibility(crosshair), Engine::kHudEntryTierVisibility);
    EXPECT_EQ(Engine::HudEntryVisibility(hint), Engine::kHudEntryForceShow);
    // The hint is still forced shown at this point, which makes the return to the tier's value
    // below the effect of ending the game instance.
    Engine::DestroyGameInstance();
    Engine::CreateGameInstance();
    EXPECT_EQ(Engine::HudEntryVisibility(hint), Engine::kHudEntryTierVisibility) << "a new game forces nothing";
    EXPECT_EQ(Errors(), "");
}

// The district and the script write the same field, and the later write wins: the script's text
// replaces the district's name, and entering a district with an empty name clears the script's
// text in turn.
TEST_F(HudFacts, TheMapsPlaceIsTheDistrictEnteredOrWhatAScriptWrote) {
    EXPECT_EQ(Text("Place"), "") << "never set";
    Engine::EnterDistrict("Уотсон");
    EXPECT_EQ(Text("Place"), "Уотсон");
    ASSERT_TRUE(CallVoid("Test.HudFacts.SetPlace", Engine::String("LocKey#1234")));
    EXPECT_EQ(Text("Place"), "LocKey#1234");
    Engine::EnterDistrict("");
    EXPECT_EQ(Text("Place"), "");
    EXPECT_EQ(Errors(), "");
}

// The photo flag goes off again while the other two go on, so a flag that shared its storage with
// another would give a wrong line in the last check.
TEST_F(HudFacts, EachModeFlagLivesOnItsOwnBoard) {
    EXPECT_EQ(Text("Modes"), "menu no photo no braindance no");
    SetFlag("PhotoModeDef", "IsActive", true);
    EXPECT_EQ(Text("Modes"), "menu no photo yes braindance no");
    SetFlag("BraindanceBlackboardDef", "IsActiveBraindance", true);
    SetFlag("UI_SystemDef", "IsInMenu", true);
    SetFlag("PhotoModeDef", "IsActive", false);
    EXPECT_EQ(Text("Modes"), "menu yes photo no braindance yes");
    EXPECT_EQ(Errors(), "");
}

// With a capacity of 12, a magazine set to 5 stays 5, 40 is cut to 12 and -3 is raised to 0. The
// next weapon shows 30/30, so the emptied magazine of the first does not carry over.
TEST_F(HudFacts, TheHeldWeaponsMagazineStartsFullAndStaysWithinItsCapacity) {
    Engine::SpawnLocalPlayer({0x51}, {});
    EXPECT_EQ(Text("Held"), "0/0 no ammo") << "empty hands";
    Engine::HoldInRightHand(Engine::TweakDBIdOf("Items.Test_Handgun"));
    EXPECT_EQ(Text("Held"), "12/12 Ammo.Test_HandgunAmmo");
    Engine::SetHeldMagazine(5);
    EXPECT_EQ(Text("Held"), "5/12 Ammo.Test_HandgunAmmo");
    Engine::SetHeldMagazine(40);
    EXPECT_EQ(Text("Held"), "12/12 Ammo.Test_HandgunAmmo");
    Engine::SetHeldMagazine(-3);
    EXPECT_EQ(Text("Held"), "0/12 Ammo.Test_HandgunAmmo");
    Engine::HoldInRightHand(Engine::TweakDBIdOf("Items.Test_Nameless"));
    EXPECT_EQ(Text("Held"), "30/30 Ammo.Test_HandgunAmmo") << "a new weapon comes loaded";
    // A knife has no magazine: setting 3 rounds leaves the count and the capacity at 0, and there
    // is no ammunition type.
    Engine::HoldInRightHand(Engine::TweakDBIdOf("Items.Test_Knife"));
    Engine::SetHeldMagazine(3);
    EXPECT_EQ(Text("Held"), "0/0 no ammo");
    EXPECT_EQ(Errors(), "");
}

// The prefix alone does not settle the kind: "Cyb_Launcher" is ranged, "Cyb_MantisBlades" is melee
// and "Cyb_Sandevistan" is neither. A bare "Wea" is neither as well, while "Wea_Melee" counts as
// melee.
TEST_F(HudFacts, AWeaponItemShootsOrStrikesByItsType) {
    const std::pair<const char*, const char*> cases[] = {
        {"Wea_Knife", "melee"},        {"Wea_Fists", "melee"},       {"Wea_Axe", "melee"},         {"Wea_TwoHandedClub", "melee"},
        {"Cyb_MantisBlades", "melee"}, {"Cyb_NanoWires", "melee"},   {"Wea_Handgun", "ranged"},    {"Wea_Rifle", "ranged"},
        {"Wea_Sword", "melee"},       {"Cyb_Launcher", "ranged"},   {"Cyb_Sandevistan", "neither"}, {"Con_Ammo", "neither"},
        {"Clo_OuterChest", "neither"}, {"Wea", "neither"}, {"Wea_Melee", "melee"}};
    for (auto [itemType, kind] : cases) {
        // Each item type gets a record name of its own, so no case overwrites the record of
        // another.
        Engine::TweakDBID record = Engine::TweakDBIdOf(std::string("Items.HudFacts_") + itemType);
        Engine::DescribeItemRecord(record, {.itemType = itemType});
        EXPECT_EQ(Call<Engine::String>("Test.HudFacts.Kind", record), kind) << itemType;
    }
    // A record that was not described and an ID left at its default both answer "neither", and the
    // check of Errors shows that asking about them raises no script error.
    EXPECT_EQ(Call<Engine::String>("Test.HudFacts.Kind", Engine::TweakDBIdOf("Items.Undescribed")), "neither");
    EXPECT_EQ(Call<Engine::String>("Test.HudFacts.Kind", Engine::TweakDBID{}), "neither");
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptVM
