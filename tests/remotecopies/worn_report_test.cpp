// The local player's clothes reported to the server through the tracker once a second while a
// character is played, everything again every 20 s, and the third-person double dressed alike.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_world.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/copies_fixture.h"

namespace RemoteCopies {
namespace {

using ScriptVM::Answer;

const Engine::EntityID kShownDouble{0x4600001};

Engine::TweakDBID Slot(const char* name) { return Engine::TweakDBIdOf(std::string("AttachmentSlots.") + name); }
Engine::TweakDBID Item(const char* name) { return Engine::TweakDBIdOf(std::string("Items.") + name); }

// The tracker's call as the recording shows it: slot, item, not a weapon.
std::string TrackerCall(const char* method, const char* slot, const char* item) {
    // Compared with the recording character by character, so the order of the item's fields counts
    // as well. Only the id differs between items; the other fields are zero, and the closing false
    // says that it is not a weapon.
    return std::string("PlayerActionTracker.") + method + "[" + std::to_string(Slot(slot).value) + ",{\"flags\":0,\"id\":" +
           std::to_string(Item(item).value) + ",\"rngSeed\":0,\"structure\":0,\"uniqueCounter\":0},false]";
}

class WornReport : public CopyScripts {
protected:
    void SetUp() override {
        CopyScripts::SetUp();
        CallGlobalVoid("Vantorel.Tests.TestGiveTracker");
        // Reports need a played character as well as a session, so the tests start with one and
        // turn it off where its absence matters.
        Program("TestChatPlaying", Answer::Value(true));
    }

    void Wear(const char* slot, const char* item) {
        // A null item stands for an empty id, which clears the slot.
        Engine::WearInSlot(Engine::Handle<Engine::Entity>(Engine::LocalPlayer().Get()), Slot(slot), item ? Item(item) : Engine::TweakDBID{});
    }
    // Frame ticks of 0.25 s for the time given.
    void Pass(double seconds) {
        // 0.25 is exact in binary, so the sum meets the limit without drift: 0.75 s gives 3 ticks,
        // 1 s gives 4 and 19 s gives 76. A time that is no multiple of 0.25 is rounded up to the
        // next tick.
        for (double passed = 0; passed < seconds; passed += 0.25) CallNetVoid("OnFrameTick", 0.25f);
    }
    // What the tracker heard since the last look, and the report's log lines.
    std::vector<std::string> Heard() {
        std::vector<std::string> calls = CallsBeginning("PlayerActionTracker.");
        // Clears the whole recording, log lines too. Where both are wanted, WornLogs has to be
        // read before Heard.
        Recording().Clear();
        return calls;
    }
    std::vector<std::string> WornLogs() {
        std::vector<std::string> lines;
        for (const std::string& line : Logs()) {
            if (line.starts_with("[worn] ")) lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(WornReport, EachChangedClothingSlotIsReportedOldItemOffNewItemOn) {
    Wear("Head", "Cap");
    Wear("Torso", "Jacket");
    // Three ticks stay just short of the one-second interval; the single tick below completes it.
    Pass(0.75);
    EXPECT_TRUE(Heard().empty()) << "once a second";
    Pass(0.25);
    std::vector<std::string> logs = WornLogs();
    EXPECT_EQ(Heard(), (std::vector<std::string>{TrackerCall("OnItemEquipped", "Head", "Cap"), TrackerCall("OnItemEquipped", "Torso", "Jacket")}));
    EXPECT_EQ(logs, std::vector<std::string>{"[worn] 2 clothing slots reported"});

    Wear("Torso", "Coat");
    Wear("Head", nullptr);
    Wear("WeaponRight", "Pistol");
    Pass(1);
    logs = WornLogs();
    // The calls follow the order of the slots, Head before Torso, although the torso was changed
    // first. Within a slot the old item goes off before the new one comes on. That makes three
    // calls for two changed slots, which is why the log still counts 2.
    EXPECT_EQ(Heard(), (std::vector<std::string>{TrackerCall("OnItemUnequipped", "Head", "Cap"), TrackerCall("OnItemUnequipped", "Torso", "Jacket"),
                                                 TrackerCall("OnItemEquipped", "Torso", "Coat")}))
        << "the game reports weapons itself";
    EXPECT_EQ(logs, std::vector<std::string>{"[worn] 2 clothing slots reported"});
    Pass(1);
    EXPECT_TRUE(Heard().empty()) << "nothing changed";
    EXPECT_EQ(Errors(), "");
}

TEST_F(WornReport, EveryTwentySecondsEverythingWornIsReportedAgain) {
    Wear("Feet", "Boots");
    Pass(1);
    // Throws away the first report, so that only the repeated one can be heard below.
    Heard();
    // With the next second this makes 20 s since the first report. The repeat consists of the
    // equipped call alone; the boots are not taken off first.
    Pass(19);
    EXPECT_TRUE(Heard().empty());
    Pass(1);
    EXPECT_EQ(Heard(), std::vector<std::string>{TrackerCall("OnItemEquipped", "Feet", "Boots")});
    EXPECT_TRUE(WornLogs().empty()) << "nothing changed";
    EXPECT_EQ(Errors(), "");
}

TEST_F(WornReport, ANewPlayerEntityIsReportedFromScratch) {
    Wear("Legs", "Jeans");
    Pass(1);
    Heard();
    // The new entity wears the same jeans, so comparing items alone would find no change. What was
    // reported belongs to the entity: the jeans are reported again, and no unequipped call is made
    // for the old one.
    Engine::SpawnLocalPlayer(Engine::EntityID{0x8}, {0, 0, 0, 1});
    Wear("Legs", "Jeans");
    Pass(1);
    EXPECT_EQ(Heard(), std::vector<std::string>{TrackerCall("OnItemEquipped", "Legs", "Jeans")});
    EXPECT_EQ(Errors(), "");
}

TEST_F(WornReport, WhatIsWornOutsideASessionOrWithoutAPlayedCharacterIsReportedOnceBothAreThere) {
    const struct {
        const char* what;
        bool active;
        bool playing;
    } cases[] = {{"no session", false, true}, {"no character played", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an entity id of its own. With the same entity the cap reported in the
        // first case would count as known in the second, and no report would follow.
        Engine::SpawnLocalPlayer(Engine::EntityID{c.active ? 0x9u : 0xAu}, {0, 0, 0, 1});
        SetActive(c.active);
        Program("TestChatPlaying", Answer::Value(c.playing));
        Wear("Head", "Cap");
        // Long enough for three reports, had the missing condition not held them back. Nothing may
        // be noted as reported in that time, or the cap would not be heard below.
        Pass(3);
        EXPECT_TRUE(Heard().empty());
        SetActive(true);
        Program("TestChatPlaying", Answer::Value(true));
        Pass(1);
        EXPECT_EQ(Heard(), std::vector<std::string>{TrackerCall("OnItemEquipped", "Head", "Cap")});
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(WornReport, TheShownDoubleWearsWhatThePlayerWears) {
    Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
    npc->entityId = kShownDouble;
    Engine::AddWorldEntity(Engine::Handle<Engine::Entity>(npc.Get()));
    CallGlobalVoid("Vantorel.Tests.TestShowDouble", Object(npc.Get()));
    auto worn = [&] {
        // Sorted pairs of slot and item, so the comparison does not depend on the order in which
        // the double was dressed.
        std::vector<std::pair<uint64_t, uint64_t>> items;
        for (const Engine::SlottedItem& item : Engine::SlottedItems(*npc.Get())) items.emplace_back(item.slot.value, item.item.value);
        std::sort(items.begin(), items.end());
        return items;
    };
    auto expected = [](std::vector<std::pair<const char*, const char*>> named) {
        std::vector<std::pair<uint64_t, uint64_t>> items;
        for (auto [slot, item] : named) items.emplace_back(Slot(slot).value, Item(item).value);
        std::sort(items.begin(), items.end());
        return items;
    };
    Wear("Head", "Cap");
    Wear("Torso", "Jacket");
    Pass(1);
    EXPECT_EQ(worn(), expected({{"Head", "Cap"}, {"Torso", "Jacket"}}));
    Wear("Head", nullptr);
    Wear("Torso", "Coat");
    Pass(1);
    // The whole set is compared, so the cap must be gone and the coat must have taken the jacket's
    // place, not merely been added.
    EXPECT_EQ(worn(), expected({{"Torso", "Coat"}}));
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies
