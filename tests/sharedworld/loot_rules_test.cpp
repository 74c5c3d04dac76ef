// The game's loot in a session: containers emptied as they attach, fill and get items, the
// bodies of world NPCs emptied as they die, fall or get items, their loot interaction, looting
// them and dropping held items; items tagged "Quest" always stay, and copies and the game outside
// a session keep theirs.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_world.h"
#include "platform/engine/item_drops.h"
#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/sharedworld/world_rules_fixture.h"

namespace SharedWorld {
namespace {

using ScriptVM::Answer;

// Puts a pistol and a quest shard on a container or an NPC, sets off one of the scripts' loot
// paths and compares the sorted record ids that remain with two expected lists, all_ and quest_.
// The shard alone is tagged "Quest", so it shows what a clearing spares; ammo is added later to
// see whether an emptied container or body takes new items. Session state and the copy answer are
// set before the spawn, because a container is already emptied as it attaches.
const Engine::TweakDBID kPistol = Engine::TweakDBIdOf("Items.sw_loot_pistol");
const Engine::TweakDBID kShard = Engine::TweakDBIdOf("Items.sw_loot_quest_shard");
const Engine::TweakDBID kAmmo = Engine::TweakDBIdOf("Items.sw_loot_ammo");

std::vector<uint64_t> Ids(const std::vector<Engine::LootItem>& items) {
    std::vector<uint64_t> ids;
    for (const Engine::LootItem& item : items) ids.push_back(item.id.tdbid.value);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Amounts are ignored, so a test sees which records are carried but not how many of each. The
// handle must hold an entity, as it is dereferenced unchecked.
std::vector<uint64_t> Carried(const Engine::Handle<Engine::Entity>& character) {
    std::vector<uint64_t> ids;
    for (const auto& [record, amount] : Engine::CarriedItems(*character.Get())) ids.push_back(record.value);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The ids come from hashed names, so their numeric order can't be read from the source; expected
// lists need the same sort as the actual ones.
std::vector<uint64_t> Sorted(std::vector<uint64_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

class LootRules : public WorldRules {
protected:
    void SetUp() override {
        WorldRules::SetUp();
        Engine::DescribeItemRecord(kPistol, {.itemType = "Wea_Handgun", .tags = {"Weapon"}});
        Engine::DescribeItemRecord(kShard, {.itemType = "Gen_Readable", .tags = {"Quest", "Shard"}});
        Engine::DescribeItemRecord(kAmmo, {.itemType = "Con_Ammo", .tags = {"Ammo"}});
        Copy(false);
    }

    // One answer serves whichever entity the scripts ask about, so a test can't have a copy and a
    // world NPC under the same setting.
    void Copy(bool copy) { Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(copy)); }

    // A living NPC of the world carrying a pistol and a quest shard.
    Engine::Handle<Engine::Entity> Npc() {
        auto npc = Engine::SpawnFromRecord(Engine::TweakDBIdOf("Character.CitizenRichMaleCasual"), {3, 0, 0, 1}, {0, 0, 0, 1}, "");
        Give(npc, kPistol);
        Give(npc, kShard);
        return npc;
    }

    bool Give(const Engine::Handle<Engine::Entity>& character, Engine::TweakDBID record) {
        return CallGlobal<bool>("Vantorel.Tests.World.TestGiveItem", Object(character.Get()), record, int32_t{1});
    }

    // Sets the flag without running the death path, so the body still holds everything when the
    // call under test begins.
    static void Die(const Engine::Handle<Engine::Entity>& npc) { static_cast<Engine::Puppet*>(npc.Get())->dead = true; }

    const std::vector<uint64_t> all_ = Sorted({kPistol.value, kShard.value});
    const std::vector<uint64_t> quest_ = {kShard.value};
};

TEST_F(LootRules, AContainerKeepsOnlyQuestItemsAndLosesWhatIsAddedAtOnce) {
    const struct {
        const char* what;
        bool active;
        bool questContainer;
        bool emptied;
    } cases[] = {
        {"a container", true, false, true},
        {"a quest container", true, true, false},
        {"outside a session", false, false, false},
    };
    uint64_t id = 0x7100;
    for (const auto& c : cases) {
        SetActive(c.active);
        std::vector<Engine::LootItem> items = {{.id = {.tdbid = kPistol}, .tags = {"Weapon"}}, {.id = {.tdbid = kShard}, .tags = {"Quest"}}};
        auto container = Engine::SpawnLootContainer({++id}, {2, 2, 0, 1}, items, c.questContainer);
        EXPECT_EQ(Ids(Engine::LootItems(container)), c.emptied ? quest_ : all_) << c.what;
        Engine::AddLootItem(container, {.id = {.tdbid = kAmmo}, .tags = {"Ammo"}});
        // An emptied container holds 1 item, so ammo that stayed would make 2; an untouched one
        // holds 2 and grows to 3. For the plain container in a session the size is 1, the
        // comparison with 2 is false, and that matches !emptied.
        bool ammoStays = Ids(Engine::LootItems(container)).size() == (c.emptied ? 2u : 3u);
        EXPECT_EQ(ammoStays, !c.emptied) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LootRules, AWorldNpcIsEmptiedAsItDiesButACopyAndTheGameOutsideASessionKeepTheirs) {
    const struct {
        const char* what;
        bool active;
        bool copy;
        bool emptied;
    } cases[] = {
        {"a world NPC", true, false, true},
        {"a copy of a remote player", true, true, false},
        {"outside a session", false, false, false},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Copy(c.copy);
        auto npc = Npc();
        CallMethodVoid(Object(npc.Get()), "Kill", Object(), false, false);
        EXPECT_EQ(Carried(npc), c.emptied ? quest_ : all_) << c.what;
        Give(npc, kAmmo);
        // The count of 1 is the shard with the ammo removed again; 3 is pistol, shard and ammo.
        EXPECT_EQ(Carried(npc).size(), c.emptied ? 1u : 3u) << c.what << ": an item added to the body";
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LootRules, AnIncapacitatedNpcIsEmptiedAndABodyWhoseQualityIsAskedForTheNextFrame) {
    auto fallen = Npc();
    CallMethodVoid(Object(fallen.Get()), "OnIncapacitated");
    EXPECT_EQ(Carried(fallen), quest_);

    auto body = Npc();
    Die(body);
    EXPECT_TRUE(CallMethod<bool>(Object(body.Get()), "EvaluateLootQuality")) << "the game's answer";
    // The call answers while the pistol and the shard are still there; the emptying waits for the
    // next frame, whereas OnIncapacitated above empties at once.
    EXPECT_EQ(Carried(body), all_);
    RunFrames(1, 1.0 / 60);
    EXPECT_EQ(Carried(body), quest_);
    EXPECT_EQ(Errors(), "");
}

TEST_F(LootRules, ABodyWithoutQuestItemsLosesItsLootInteraction) {
    const struct {
        const char* what;
        bool quest;
        bool interaction;
    } cases[] = {
        {"a pistol only", false, false},
        {"a pistol and a quest shard", true, true},
    };
    for (const auto& c : cases) {
        // Npc() would hand over the shard in both cases, and the first one needs a body without a
        // quest item.
        auto body = Engine::SpawnFromRecord(Engine::TweakDBIdOf("Character.CitizenRichMaleCasual"), {3, 0, 0, 1}, {0, 0, 0, 1}, "");
        Give(body, kPistol);
        if (c.quest) Give(body, kShard);
        Die(body);
        // Switched on first, so that a false answer below comes from the update and not from an
        // interaction that was never on.
        CallMethodVoid(Object(body.Get()), "SetLootInteraction", true);
        CallMethodVoid(Object(body.Get()), "UpdateLootInteraction");
        EXPECT_EQ(CallMethod<bool>(Object(body.Get()), "IsLootInteractionOn"), c.interaction) << c.what;
        EXPECT_EQ(Carried(body), c.quest ? quest_ : std::vector<uint64_t>{}) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LootRules, LootingAWorldNpcGivesOnlyItsQuestItemsAndNothingIsDroppedFromAHand) {
    auto npc = Npc();
    Die(npc);
    CallMethodVoid(Object(npc.Get()), "LootAllItems");
    EXPECT_EQ(Carried(player_), quest_);
    // With the shard gone to the player the body is empty, so the pistol was removed rather than
    // left behind or handed over.
    EXPECT_EQ(Carried(npc), std::vector<uint64_t>{});

    const Engine::TweakDBID hand = Engine::TweakDBIdOf("AttachmentSlots.WeaponRight");
    for (bool active : {true, false}) {
        SetActive(active);
        auto armed = Engine::SpawnFromRecord(Engine::TweakDBIdOf("Character.CitizenRichMaleCasual"), {3, 0, 0, 1}, {0, 0, 0, 1}, "");
        Engine::WearInSlot(armed, hand, kPistol);
        EXPECT_EQ(CallMethod<bool>(Object(armed.Get()), "DropHeldItems"), !active) << active;
        // In a session the refused drop must also leave the pistol in its slot; outside one the
        // slot is empty afterwards.
        EXPECT_EQ(Engine::SlottedItems(*armed.Get()).size(), active ? 1u : 0u) << active;
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SharedWorld
