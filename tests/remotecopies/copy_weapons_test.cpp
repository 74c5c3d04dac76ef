// The weapons in remote copies' hands as the plug-in asks for them through the network system:
// one step per frame, fists at once, a slot that does not get empty or an item that never shows
// given up, and the hand pose of the item's type switched with what the hand holds.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/item_records.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/tweak_db.h"
#include "tests/remotecopies/copies_fixture.h"

namespace RemoteCopies {
namespace {

// The log lines name a copy by its decimal id, so 0x61 appears there as 97 and 0x62 as 98.
const Engine::EntityID kArmedCopy{0x61};
const Engine::EntityID kOtherArmedCopy{0x62};

// What a test needs to know of an item: the record to ask for, the facts described to the engine
// under that record, and the animation wrapper that ExpectPose wants switched next to the one
// named after the item type.
struct HandItem {
    const char* record;
    Engine::ItemRecordFacts facts;
    const char* kindWrapper;
};

const HandItem kHeldPistol{"Items.Preset_Pistol_Default", {"Wea_Handgun", {"RangedWeapon", "Handgun"}}, "RangedWeapon"};
const HandItem kHeldKatana{"Items.Preset_Katana_Default", {"Wea_Katana", {"MeleeWeapon", "Blade"}}, "MeleeWeapon"};
const HandItem kHeldFists{"Items.Fists", {"Wea_Fists", {"MeleeWeapon"}}, "MeleeWeapon"};

Engine::TweakDBID RecordOf(const HandItem& weapon) { return Engine::TweakDBIdOf(weapon.record); }
Engine::TweakDBID RightHand() { return Engine::TweakDBIdOf("AttachmentSlots.WeaponRight"); }

// Drives the hand of a copy one step at a time. Want states the wish, each Frame lets the manager
// take its next step, and Settled and Held ask the manager for the outcome. The pose is not asked
// for but rebuilt from the recorded engine calls, where the last call for a name counts. Tests
// that check more than one pose therefore clear the calls in between.
class CopyWeapons : public CopyScripts {
protected:
    void SetUp() override {
        CopyScripts::SetUp();
        for (const HandItem& weapon : {kHeldPistol, kHeldKatana, kHeldFists}) Engine::DescribeItemRecord(RecordOf(weapon), weapon.facts);
    }
    void TearDown() override {
        // The delay is an engine setting that outlives the fixture. Left at -1 it would keep
        // visuals from arriving in the next test too.
        Engine::SetSlotVisualDelay(0);
        Engine::ForgetItemRecords();
        CopyScripts::TearDown();
    }

    // A copy as the plug-in spawns it, its hand ready as the profile's first dressing leaves it.
    Object ArmedCopy(Engine::EntityID id = kArmedCopy) {
        Object copy = SpawnAnimatedNpc(id);
        Object transactions = CallStatic<Object>("ScriptGameInstance", "GetTransactionSystem", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(CallMethod<bool>(transactions, "InitializeSlot", copy, RightHand()));
        return copy;
    }

    void Want(const Object& copy, Engine::TweakDBID item) {
        // The last argument is true for the zero id alone. The tests here ask for described
        // records, so they pass false.
        EXPECT_TRUE(CallNet<bool>("ApplyRemoteEquip", copy, item, RightHand(), item.value == 0));
    }
    // One game frame and the plug-in's frame tick after it.
    void Frame() {
        // The engine's frame comes first, so the tick already sees what the engine did in it, such
        // as a visual that was attached.
        RunFrames(1, 0.02);
        CallNetVoid("OnFrameTick", 0.02f);
    }
    // Frames until the hand settles, at most `limit`; how many it took.
    int FramesToSettle(const Object& copy, int limit) {
        // The frame runs before the question, so the result is at least 1 even for a hand that was
        // settled already, and -1 means that the limit was reached.
        for (int frame = 1; frame <= limit; ++frame) {
            Frame();
            if (Settled(copy)) return frame;
        }
        return -1;
    }

    Object Weapons() {
        return CallStatic<Object>("Vantorel.Network.Managers.VantorelCopyWeapons", "Get", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
    }
    bool Settled(const Object& copy) { return CallMethod<bool>(Weapons(), "Settled", copy); }
    Engine::TweakDBID Held(const Object& copy) { return CallMethod<Engine::TweakDBID>(Weapons(), "Held", copy); }

    std::vector<std::string> WeaponLogs() {
        std::vector<std::string> lines;
        for (const std::string& line : Logs()) {
            if (line.starts_with("[copyweapon] ")) lines.push_back(line);
        }
        return lines;
    }

    // The last weight set for each wrapper on the copy and its items.
    std::map<std::string, float> Wrappers() {
        std::map<std::string, float> weights;
        // A later call overwrites an earlier one of the same name, while names from an earlier
        // pose stay in the map until the calls are cleared.
        for (const nlohmann::json& args : EngineCallsOf("SetAnimWrapperWeightOnOwnerAndItems")) weights[args[1]] = args[2];
        return weights;
    }
    nlohmann::json LastFeature(const std::string& name) {
        // Stays null when the feature was never applied. Looking up a field in it then gives null,
        // which equals none of the expected numbers or flags.
        nlohmann::json last;
        for (const nlohmann::json& args : EngineCallsOf("ApplyFeature")) {
            if (args[0] == name) last = args[1].value("fields", nlohmann::json::object());
        }
        return last;
    }
    float LastInput(const std::string& name) {
        // An input that was never set gives -1, which neither the 1 of a full hand nor the 0 of an
        // empty one can match.
        float value = -1;
        for (const nlohmann::json& args : EngineCallsOf("SetInputFloat")) {
            if (args[0] == name) value = args[1];
        }
        return value;
    }

    // The hand pose as the copy's graph last got it.
    void ExpectPose(const HandItem& weapon, bool on) {
        // Switching off keeps the item type and changes only the item state, from 2 to 0, so the
        // feature still names the item that is being let go.
        nlohmann::json handling = LastFeature("rightHandItemHandling");
        EXPECT_EQ(handling["itemState"], on ? 2 : 0);
        EXPECT_EQ(handling["itemType"], Engine::ItemTypeAnimFeatureIndex(Engine::CName(weapon.facts.itemType)));
        EXPECT_EQ(handling["firstEquip"], false);
        EXPECT_EQ(handling["swapping"], false);
        EXPECT_EQ(handling["stateTransitionDuration"], 0.0);
        EXPECT_EQ(LastInput("has_right_weapon"), on ? 1.0f : 0.0f);
        float weight = on ? 1.0f : 0.0f;
        std::map<std::string, float> expected{
            {"WeaponRight", weight}, {weapon.facts.itemType, weight}, {weapon.kindWrapper, weight}, {"combatLocomotion", weight}};
        // The whole map is compared, so a wrapper left over from another item type fails the check
        // as much as a missing one.
        EXPECT_EQ(Wrappers(), expected);
    }
};

TEST_F(CopyWeapons, FistsSettleAfterTheEmptyHandsCheckWithoutAnyObjectOrVisual) {
    // With -1 no visual ever arrives, so a hand that settles here cannot have waited for one.
    Engine::SetSlotVisualDelay(-1);
    Object copy = ArmedCopy();
    Want(copy, RecordOf(kHeldFists));
    EXPECT_FALSE(Settled(copy));
    EXPECT_EQ(FramesToSettle(copy, 10), 2) << "the hand is checked empty, then the fists are made in one step";
    EXPECT_EQ(Held(copy), RecordOf(kHeldFists));
    EXPECT_TRUE(Engine::SlottedItems(*static_cast<Engine::Entity*>(copy.Get())).empty()) << "fists have no object in the hand";
    EXPECT_EQ(WeaponLogs(), std::vector<std::string>{"[copyweapon] hand of 97 makes fists"});
    ExpectPose(kHeldFists, true);
    EXPECT_TRUE(CallNet<bool>("DoubleArmed", copy));
    EXPECT_EQ(Errors(), "");
}

TEST_F(CopyWeapons, AnOccupiedHandIsEmptiedEveryTwentyFramesAndGivenUpAtThreeHundred) {
    Object copy = ArmedCopy();
    Engine::Handle<Engine::Entity> body(static_cast<Engine::Entity*>(copy.Get()));
    // The katana is in the hand before the pistol is asked for, so the very first step finds the
    // hand occupied.
    Engine::WearInSlot(body, RightHand(), RecordOf(kHeldKatana));
    Want(copy, RecordOf(kHeldPistol));
    std::vector<int> removals;
    std::vector<int> expected;
    int gaveUpAt = 0;
    for (int frame = 1; frame <= 300; ++frame) {
        size_t before = EngineCallsOf("RemoveItemFromSlot").size();
        Frame();
        if (EngineCallsOf("RemoveItemFromSlot").size() > before) removals.push_back(frame);
        // Removals are expected on frames 1, 21, 41 and so on up to 281, fifteen in all.
        if (frame % 20 == 1) expected.push_back(frame);
        // Notes only the first frame with a log line. Giving up later than frame 300 would leave
        // this at 0 and fail below.
        if (gaveUpAt == 0 && !WeaponLogs().empty()) gaveUpAt = frame;
        Engine::WearInSlot(body, RightHand(), RecordOf(kHeldKatana));  // the game puts it back each time
    }
    EXPECT_EQ(removals, expected);
    EXPECT_EQ(gaveUpAt, 300);
    EXPECT_EQ(WeaponLogs(), std::vector<std::string>{"[copyweapon] slot of 97 does not get empty, giving up"});
    EXPECT_TRUE(Settled(copy)) << "the wish is dropped";
    // The katana is back in the slot at this point, yet Held answers with the empty id: it tells
    // which wished item the hand reached, not what lies in the slot.
    EXPECT_EQ(Held(copy), Engine::TweakDBID{});
    EXPECT_FALSE(CallNet<bool>("DoubleArmed", copy));
    EXPECT_EQ(Errors(), "");
}

TEST_F(CopyWeapons, AnItemWhoseVisualNeverComesIsGivenUpAtNineHundredFramesAndTakenOut) {
    Engine::SetSlotVisualDelay(-1);
    Object copy = ArmedCopy();
    Want(copy, RecordOf(kHeldPistol));
    int gaveUpAt = 0;
    for (int frame = 1; frame <= 900 && gaveUpAt == 0; ++frame) {
        Frame();
        if (!WeaponLogs().empty()) gaveUpAt = frame;
    }
    EXPECT_EQ(gaveUpAt, 900);
    EXPECT_EQ(WeaponLogs(), std::vector<std::string>{"[copyweapon] item of 97 got no visual, giving up"});
    // Giving up on the visual does not settle the hand at once. The item put in on frame 2 has to
    // be taken out first, which the next frames do.
    EXPECT_FALSE(Settled(copy)) << "the hand still holds the item without its visual";
    EXPECT_NE(FramesToSettle(copy, 40), -1);
    EXPECT_TRUE(Engine::SlottedItems(*static_cast<Engine::Entity*>(copy.Get())).empty());
    EXPECT_EQ(Held(copy), Engine::TweakDBID{});
    EXPECT_EQ(Errors(), "");
}

TEST_F(CopyWeapons, AHandEmptiedWhileWaitingForTheVisualGetsTheItemAgainOnTheNextSixtiethFrame) {
    Engine::SetSlotVisualDelay(-1);
    Object copy = ArmedCopy();
    Engine::Handle<Engine::Entity> body(static_cast<Engine::Entity*>(copy.Get()));
    Want(copy, RecordOf(kHeldPistol));
    std::vector<int> puts;
    // The item goes in on frame 2 and is taken out after frame 30, which the check on frame 60
    // finds, so frame 61 gives it again. The loss after frame 100 is found on frame 120 and made
    // good on frame 121. The 130 frames stay far below the 900 at which the wish would be dropped.
    for (int frame = 1; frame <= 130; ++frame) {
        size_t before = EngineCallsOf("AddItemToSlot").size();
        Frame();
        if (EngineCallsOf("AddItemToSlot").size() > before) puts.push_back(frame);
        if (frame == 30 || frame == 100) Engine::WearInSlot(body, RightHand(), {});  // taken out by the game
    }
    EXPECT_EQ(puts, (std::vector<int>{2, 61, 121})) << "checked on frames 60 and 120, given on the frame after";
    EXPECT_FALSE(Settled(copy));
    EXPECT_EQ(Errors(), "");
}

TEST_F(CopyWeapons, AForgottenCopyIsSettledAndNoLongerStepped) {
    Engine::SetSlotVisualDelay(-1);
    Object copy = ArmedCopy();
    Want(copy, RecordOf(kHeldPistol));
    // This frame only finds the hand empty. The item would go in on the next one, so forgetting
    // the copy here falls right before the step that must not happen.
    Frame();
    CallMethodVoid(Weapons(), "Forget", Engine::EntityID{kArmedCopy});
    EXPECT_TRUE(Settled(copy)) << "nothing is asked of it any more";
    Frame();
    EXPECT_TRUE(EngineCallsOf("AddItemToSlot").empty());
    EXPECT_EQ(Errors(), "");
}

TEST_F(CopyWeapons, TheWantedItemIsHeldOnceItsVisualIsAttachedWithItsTypesHandPose) {
    const struct {
        const HandItem* weapon;
        int visualDelay;
        Engine::EntityID copy;
        const char* idText;
    } cases[] = {{&kHeldPistol, 5, kArmedCopy, "97"}, {&kHeldKatana, 0, kOtherArmedCopy, "98"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weapon->record);
        // Without this the wrappers of the pistol would still be in the map when the pose of the
        // katana is compared.
        ClearEngineCalls();
        Engine::SetSlotVisualDelay(c.visualDelay);
        Object copy = ArmedCopy(c.copy);
        Want(copy, RecordOf(*c.weapon));
        // A delay of 5 settles on frame 7. A delay of 0 still takes 3 frames, because the visual
        // is looked for on the frame after the item went in at the earliest.
        int frames = FramesToSettle(copy, 100);
        // Frame 1 finds the hand empty, frame 2 gives the item and puts it in, the frames after it
        // look for its visual.
        EXPECT_EQ(frames, 2 + std::max(c.visualDelay, 1));
        EXPECT_EQ(Held(copy), RecordOf(*c.weapon));
        EXPECT_EQ(WeaponLogs().back(), std::string("[copyweapon] hand of ") + c.idText + " holds " + Engine::TweakDBIdText(RecordOf(*c.weapon)) +
                                           " after " + std::to_string(frames) + " frames");
        ExpectPose(*c.weapon, true);
        EXPECT_TRUE(CallNet<bool>("DoubleArmed", copy));
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(CopyWeapons, LettingGoResetsTheCopysActionsAndSwitchesThePoseOff) {
    Object copy = ArmedCopy();
    Want(copy, RecordOf(kHeldPistol));
    ASSERT_NE(FramesToSettle(copy, 20), -1);
    ClearEngineCalls();
    Want(copy, RecordOf(kHeldKatana));
    // The answer changes with the wish itself, before any frame has run.
    EXPECT_EQ(Held(copy), Engine::TweakDBID{}) << "nothing is held while the hand changes";
    EXPECT_FALSE(CallNet<bool>("DoubleArmed", copy));
    Frame();
    ExpectPose(kHeldPistol, false);
    EXPECT_EQ(LastFeature("upperBodyState")["upperBodyState"], 6) << "the actions rest";
    EXPECT_EQ(LastFeature("ShootAction")["state"], 0);
    EXPECT_EQ(LastFeature("ReloadAction")["state"], 0);
    EXPECT_EQ(WeaponLogs().back(), "[copyweapon] hand of 97 lets go of " + Engine::TweakDBIdText(RecordOf(kHeldPistol)));
    // The pose switched off above has to leave the record, or its zero weights would mix with
    // those of the katana.
    ClearEngineCalls();
    ASSERT_NE(FramesToSettle(copy, 20), -1);
    EXPECT_EQ(Held(copy), RecordOf(kHeldKatana));
    ExpectPose(kHeldKatana, true);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies
