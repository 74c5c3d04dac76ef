// Remote players' profiles on their copies: the worn items put into their slots once the copy is
// loaded, bad entries skipped, a dropped slot emptied, the own look sent as "BODY|" only when it
// changed, and profiles of players that are gone dropped after 60 s.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/tweak_db.h"
#include "tests/remotecopies/remote_sync_fixture.h"

namespace RemoteCopies {
namespace {

using Engine::TweakDBIdOf;

class RemoteProfiles : public RemoteSync {
protected:
    // Builds one worn entry, slot before item; the tests join entries with ";" to fill the field
    // after the sex in a PROFILE line.
    std::string Entry(Engine::TweakDBID slot, Engine::TweakDBID item) { return Hex(slot) + ":" + Hex(item); }

    Engine::TweakDBID head_ = TweakDBIdOf("AttachmentSlots.Head");
    Engine::TweakDBID chest_ = TweakDBIdOf("AttachmentSlots.Chest");
    Engine::TweakDBID weapon_ = TweakDBIdOf("AttachmentSlots.WeaponRight");
    Engine::TweakDBID hat_ = TweakDBIdOf("Items.Cap_01_basic_01");
    Engine::TweakDBID jacket_ = TweakDBIdOf("Items.Jacket_01_basic_01");
    Engine::TweakDBID gun_ = TweakDBIdOf("Items.Preset_Unity_Default");
};

TEST_F(RemoteProfiles, AProfileBeforeItsCopyDressesTheCopyOnItsFirstLoadedTickSkippingBadEntries) {
    // Of the seven entries only head with hat and chest with jacket may reach the copy. The others
    // have a slot that is not hexadecimal, no item, no text at all, three parts, or, for the last
    // one, valid ids but the weapon slot.
    std::string worn = Entry(head_, hat_) + ";zz:" + Hex(hat_) + ";" + Hex(chest_) + ";;" + Entry(chest_, jacket_) + ";1:2:3;" + Entry(weapon_, gun_);
    Line("PROFILE|1000|m|" + worn + "|app|");
    // This tick runs while the player has no copy, so the profile has to be kept until one spawns.
    Ticks(1);
    Engine::Handle<Engine::Entity> copy = SpawnCopy("1000");
    EXPECT_EQ(CallMethod<Engine::String>(Sync(), "NetIdOf", Engine::Handle<Engine::IScriptable>(copy)), "") << "not dressed yet";
    Ticks(1);
    std::vector<Engine::SlottedItem> slots = Engine::SlottedItems(*copy.Get());
    ASSERT_EQ(slots.size(), 2u) << "the weapon is not worn";
    std::map<uint64_t, uint64_t> bySlot;
    for (const Engine::SlottedItem& slot : slots) bySlot[slot.slot.value] = slot.item.value;
    EXPECT_EQ(bySlot[head_.value], hat_.value);
    EXPECT_EQ(bySlot[chest_.value], jacket_.value);
    EXPECT_EQ(CallMethod<Engine::String>(Sync(), "NetIdOf", Engine::Handle<Engine::IScriptable>(copy)), "1000");
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteProfiles, AChangedWornListEmptiesDroppedSlotsAndANewCopyIsDressedAgain) {
    Engine::Handle<Engine::Entity> copy = SpawnCopy("1000");
    Line("PROFILE|1000|m|" + Entry(head_, hat_) + ";" + Entry(chest_, jacket_));
    Ticks(1);
    ASSERT_EQ(Engine::SlottedItems(*copy.Get()).size(), 2u);
    Line("PROFILE|1000|m|" + Entry(chest_, jacket_));
    Ticks(1);
    std::vector<Engine::SlottedItem> slots = Engine::SlottedItems(*copy.Get());
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].slot, chest_);
    // No new PROFILE line follows the respawn: the jacket on the new copy can only come from the
    // profile already held.
    Engine::Handle<Engine::Entity> again = Respawn("1000");
    Ticks(1);
    ASSERT_EQ(Engine::SlottedItems(*again.Get()).size(), 1u);
    EXPECT_EQ(Engine::SlottedItems(*again.Get())[0].item, jacket_);
}

TEST_F(RemoteProfiles, ALookCopyIsDressedOnceItsLookShowsAndAgainAtMostFiveTimes) {
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("look"));
    Engine::Handle<Engine::Entity> copy = SpawnCopy("1000");
    Line("PROFILE|1000|m|" + Entry(head_, hat_) + "||L:1:m");
    // Ticks enough to dress a copy in the other tests; here the slots have to stay empty until the
    // look is reported as shown.
    Ticks(2);
    EXPECT_TRUE(Engine::SlottedItems(*copy.Get()).empty()) << "not before the look";
    CallGlobalVoid("Vantorel.Tests.TestShowLook", Engine::String("1000"), copy->entityId);
    Ticks(1);
    ASSERT_EQ(Engine::SlottedItems(*copy.Get()).size(), 1u);
    // Each round empties the head slot and gives the sync nine ticks to notice. Rounds 1 to 5 end
    // with the hat back on; in round 6 the limit is reached and the slot stays empty.
    for (int lost = 1; lost <= 6; ++lost) {
        SCOPED_TRACE(lost);
        Engine::WearInSlot(copy, head_, {});
        Ticks(9);
        EXPECT_EQ(Engine::SlottedItems(*copy.Get()).size(), lost <= 5 ? 1u : 0u);
    }
    EXPECT_TRUE(HasLog("sync: copy 1000 lost a worn item, dressing it again (5)"));
    EXPECT_FALSE(HasLog("dressing it again (6)"));
}

TEST_F(RemoteProfiles, APlainCopyIsNotDressed) {
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("plain"));
    Engine::Handle<Engine::Entity> copy = SpawnCopy("1000");
    Line("PROFILE|1000|m|" + Entry(head_, hat_));
    Ticks(2);
    EXPECT_TRUE(Engine::SlottedItems(*copy.Get()).empty());
}

TEST_F(RemoteProfiles, AGoneProfileIsDroppedAfter240TicksUnlessPruningIsOff) {
    for (float prune : {1.0f, 0.0f}) {
        SCOPED_TRACE(prune);
        SetKnob("sync_profile_prune", prune);
        // The second pass expects no drop line at all, so the one logged by the first pass must
        // not be left in the recording.
        Recording().Clear();
        Program("NetworkGameSystem.IsRemoteKnown", ScriptVM::Answer::Value(false));
        Line("PROFILE|1000|m||");
        // 240 ticks stand for the 60 s in the log line, four ticks to the second. The profile
        // outlasts all of them and goes on tick 241, and with the knob at 0 it stays even then.
        Ticks(240);
        EXPECT_FALSE(HasLog("sync: profile 1000 dropped"));
        Ticks(1);
        EXPECT_EQ(HasLog("sync: profile 1000 dropped, no entity for 60 s"), prune > 0.5f);
    }
}

TEST_F(RemoteProfiles, TheOwnBodyGoesOutEvery20TicksOnlyWhenItChanged) {
    Program("TestLookState", ScriptVM::Answer::Value(2));
    Program("TestCharacterBody", ScriptVM::Answer::Value("L:1:m"));
    // One tick short of the first send, which comes on tick 20. The 40 ticks after that hold two
    // more turns with the same body, and neither may send it again.
    Ticks(19);
    EXPECT_TRUE(CallsOf("NetworkGameSystem.SendCharacterPacket").empty());
    Ticks(1);
    Ticks(40);
    Program("TestCharacterBody", ScriptVM::Answer::Value("L:1:f"));
    Ticks(20);
    // The "|" inside this body is also the separator of the profile line's fields, so the body is
    // refused. The 40 ticks give it two turns, yet it may be logged only once.
    Program("TestCharacterBody", ScriptVM::Answer::Value("L:1:f|x"));
    Ticks(40);
    std::vector<std::string> sent;
    for (const nlohmann::json& text : FirstArguments("NetworkGameSystem.SendCharacterPacket")) sent.push_back(text.get<std::string>());
    EXPECT_EQ(sent, (std::vector<std::string>{"BODY|L:1:m", "BODY|L:1:f"}));
    std::vector<std::string> refusals;
    for (const std::string& line : Logs()) {
        if (line.find("own body not sent") != std::string::npos) refusals.push_back(line);
    }
    EXPECT_EQ(refusals.size(), 1u) << "one line for a body that would cut the profile line";
}

TEST_F(RemoteProfiles, TheOwnBodyWaitsForTheLook) {
    // Unlike the test before, this one leaves the look state unprogrammed, so a valid body alone
    // must not be sent on either of the two turns within 40 ticks.
    Program("TestCharacterBody", ScriptVM::Answer::Value("L:1:m"));
    Ticks(40);
    EXPECT_TRUE(CallsOf("NetworkGameSystem.SendCharacterPacket").empty()) << "look state 0";
}

}  // namespace
}  // namespace RemoteCopies
