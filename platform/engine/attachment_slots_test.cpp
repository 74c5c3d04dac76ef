// What characters carry and wear, through the transaction system's script calls: slots that take
// only given items once ready, an item's visual attached after the set delay, and the slots the
// host fills.
#include "platform/engine/attachment_slots.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// Resolved on each call, so no pointer is kept from one test's engine to the next.
ScriptExecutor Executor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

// Starts an engine for each test and drives the transaction system as scripts do, by function
// name, so argument types and their order are tested along with the behaviour.
class AttachmentSlotsTest : public testing::Test {
protected:
    // The order matters: the transaction system is fetched through the game instance, which needs
    // the started engine. A failed assertion here keeps the test body from running.
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        ScriptGameInstance game{CurrentGameInstance()};
        ScriptArgument systemOut = Arg(transactions_);
        ScriptArgument gameArgument[] = {Arg(game)};
        ASSERT_TRUE(CallStatic(Executor(), "ScriptGameInstance", "GetTransactionSystem", &systemOut, gameArgument));
        npc_ = SpawnFromRecord(TweakDBIdOf("Character.CitizenRichMaleCasual"), {}, {0, 0, 0, 1}, "1000");
        ASSERT_TRUE(npc_);
    }
    void TearDown() override {
        // The delay is a static setting that outlives the engine, so it would otherwise carry over
        // into the next test.
        SetSlotVisualDelay(0);
        ClearWorldEntities();
        StopEngine();
    }

    // Makes one call with the arguments its name requires and returns the script's answer.
    // "GiveItem" ignores `slot` and gives one item; the calls on a slot alone ignore `item`. A
    // call that could not be made also returns false, which is why `called` is checked separately.
    bool Call(const char* name, const Handle<Entity>& who, TweakDBID slot, TweakDBID item = {}) {
        Handle<IScriptable> object(who);
        ItemID id{item, 0, 0, 0, 0};
        int32_t amount = 1;
        bool answer = false;
        ScriptArgument out = Arg(answer);
        std::string call = name;
        bool called = false;
        if (call == "GiveItem") {
            ScriptArgument arguments[] = {Arg(object), Arg(id), Arg(amount)};
            called = CallMethod(Executor(), transactions_.Get(), name, &out, arguments);
        } else if (call == "AddItemToSlot") {
            ScriptArgument arguments[] = {Arg(object), Arg(slot), Arg(id)};
            called = CallMethod(Executor(), transactions_.Get(), name, &out, arguments);
        } else {
            ScriptArgument arguments[] = {Arg(object), Arg(slot)};
            called = CallMethod(Executor(), transactions_.Get(), name, &out, arguments);
        }
        EXPECT_TRUE(called) << name;
        return answer;
    }

    // The item of the object that "GetItemInSlot" answers; the empty record for none.
    TweakDBID ItemInSlot(const Handle<Entity>& who, TweakDBID slot) {
        // Goes through two script calls, first for the object and then for its id, so it sees what
        // a script would. A slot that is filled but not yet showing its visual gives the empty
        // record too.
        Handle<IScriptable> object(who), item;
        ScriptArgument out = Arg(item);
        ScriptArgument arguments[] = {Arg(object), Arg(slot)};
        EXPECT_TRUE(CallMethod(Executor(), transactions_.Get(), "GetItemInSlot", &out, arguments));
        if (!item) return {};
        ItemID id{};
        ScriptArgument idOut = Arg(id);
        EXPECT_TRUE(CallMethod(Executor(), item.Get(), "GetItemID", &idOut, {}));
        return id.tdbid;
    }

    Handle<IScriptable> transactions_;
    Handle<Entity> npc_;
    TweakDBID head_ = TweakDBIdOf("AttachmentSlots.Head");
    TweakDBID hat_ = TweakDBIdOf("Items.Cap_01_basic_01");
};

TEST_F(AttachmentSlotsTest, AnNpcsSlotTakesOnlyAGivenItemOnceReadyAndGivesItBack) {
    EXPECT_FALSE(Call("GiveItem", npc_, {}, {})) << "the empty record";
    ASSERT_TRUE(Call("GiveItem", npc_, {}, hat_));
    EXPECT_FALSE(Call("AddItemToSlot", npc_, head_, hat_)) << "a slot not made ready";
    ASSERT_TRUE(Call("InitializeSlot", npc_, head_));
    EXPECT_FALSE(Call("AddItemToSlot", npc_, head_, TweakDBIdOf("Items.Glasses_01"))) << "an item it does not carry";
    EXPECT_TRUE(Call("IsSlotEmpty", npc_, head_));
    ASSERT_TRUE(Call("AddItemToSlot", npc_, head_, hat_));
    EXPECT_FALSE(Call("IsSlotEmpty", npc_, head_));
    // A second hat is given so that the next refusal can only come from the filled slot, not from
    // having none left to put in.
    ASSERT_TRUE(Call("GiveItem", npc_, {}, hat_));
    EXPECT_FALSE(Call("AddItemToSlot", npc_, head_, hat_)) << "a filled slot";
    ASSERT_EQ(SlottedItems(*npc_.Get()).size(), 1u);
    EXPECT_EQ(SlottedItems(*npc_.Get())[0].item, hat_);

    // The hat joins the spare one, making two carried. Putting one back on leaves one, so the last
    // refusal below again comes from the filled slot.
    EXPECT_TRUE(Call("RemoveItemFromSlot", npc_, head_));
    EXPECT_TRUE(Call("IsSlotEmpty", npc_, head_));
    EXPECT_FALSE(Call("RemoveItemFromSlot", npc_, head_)) << "already empty";
    EXPECT_TRUE(Call("AddItemToSlot", npc_, head_, hat_)) << "the item taken out is carried again";
    EXPECT_FALSE(Call("AddItemToSlot", npc_, head_, hat_)) << "the second one was put back on";
}

TEST_F(AttachmentSlotsTest, AnItemsVisualIsAttachedAfterTheSetDelayOrNever) {
    struct Case {
        int32_t delay;
        // Counted from 1 for the frame of entry, so a delay of 3 gives 4: entered at frame s,
        // attached at s + 3, and s + 3 - s + 1 = 4.
        uint64_t firstAttachedFrame;  // 0: never within the frames stepped
    };
    for (Case c : {Case{0, 1}, Case{3, 4}, Case{-1, 0}}) {
        SCOPED_TRACE(c.delay);
        SetSlotVisualDelay(c.delay);
        // Each round uses the same id but needs an empty slot, since "AddItemToSlot" would refuse
        // one still filled from the round before.
        Handle<Entity> npc = SpawnFromRecord(TweakDBIdOf("Character.CitizenRichMaleCasual"), {}, {0, 0, 0, 1}, "1001");
        ASSERT_TRUE(Call("GiveItem", npc, {}, hat_));
        ASSERT_TRUE(Call("InitializeSlot", npc, head_));
        AdvanceEngineTime(1.0 / 60);
        uint64_t start = CurrentEngineTime().frame;
        ASSERT_TRUE(Call("AddItemToSlot", npc, head_, hat_));
        uint64_t attachedAt = 0;
        // Asks before advancing, so the first pass looks at the frame of entry itself. Thirty
        // frames are well past the longest delay tried, so a result of 0 stands for no attachment.
        for (uint64_t frame = 1; frame <= 30 && attachedAt == 0; ++frame) {
            if (ItemInSlot(npc, head_) == hat_) attachedAt = CurrentEngineTime().frame - start + 1;
            AdvanceEngineTime(1.0 / 60);
        }
        EXPECT_EQ(attachedAt, c.firstAttachedFrame);
        EXPECT_FALSE(Call("IsSlotEmpty", npc, head_)) << "filled whether shown or not";
    }
}

TEST_F(AttachmentSlotsTest, ThePlayersSlotsAreReadyAndTheHostDressesAnyCharacter) {
    Handle<Entity> player(SpawnLocalPlayer({77}, {}));
    TweakDBID chest = TweakDBIdOf("AttachmentSlots.Chest"), jacket = TweakDBIdOf("Items.Jacket_01_basic_01");
    ASSERT_TRUE(Call("GiveItem", player, {}, jacket));
    EXPECT_TRUE(Call("AddItemToSlot", player, chest, jacket)) << "no slot to make ready";
    EXPECT_EQ(ItemInSlot(player, chest), jacket);

    // The NPC was neither given the hat nor had its slot made ready, and the host's call works all
    // the same.
    WearInSlot(npc_, head_, hat_);
    EXPECT_EQ(ItemInSlot(npc_, head_), hat_);
    EXPECT_FALSE(Call("IsSlotEmpty", npc_, head_));
    WearInSlot(npc_, head_, {});
    EXPECT_TRUE(Call("IsSlotEmpty", npc_, head_));
    EXPECT_EQ(ItemInSlot(npc_, head_), TweakDBID{});

    // A vehicle is an entity but not a "gamePuppet", so the call itself succeeds and answers
    // false.
    Handle<Entity> car = SpawnFromRecord(TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"), {}, {0, 0, 0, 1}, "7");
    EXPECT_FALSE(Call("GiveItem", car, {}, hat_)) << "only characters carry";
}

TEST_F(AttachmentSlotsTest, AGoneCharactersSlotsDoNotPassToAnotherWithItsId) {
    WearInSlot(npc_, head_, hat_);
    EntityID id = npc_->entityId;
    RemoveWorldEntity(id);
    // Lets go of the test's own handle so the old entity can end. The new one then finds an entry
    // under its id whose owner is no longer valid.
    npc_ = {};
    Handle<Entity> again = AddWorldEntity(id, {0, 0, 0, 1});
    EXPECT_TRUE(SlottedItems(*again.Get()).empty());
}

}  // namespace
