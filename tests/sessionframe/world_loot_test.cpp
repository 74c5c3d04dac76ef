// The world's loot in a session: drops emptied a frame after they appear (quest items kept),
// emptied drops despawned, and drops, containers and dead world NPCs without loot icon, role,
// highlight or outline, while a remote player's copy is no world NPC.
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/item_drops.h"
#include "platform/engine/world.h"
#include "tests/sessionframe/session_fixture.h"

namespace SessionFrame {
namespace {

using ScriptVM::Answer;
using Object = Engine::Handle<Engine::IScriptable>;

constexpr int32_t kRoleLoot = 1;
constexpr int32_t kItem = 1;  // the outline of loot

// Only the shard carries the "Quest" tag, which is what keeps an item in a drop that is not itself
// a quest drop. The distinct ids let the tests tell which items are left.
const Engine::LootItem kWeapon{.id = {.tdbid = {0x1001}}, .quantity = 1, .tags = {"Weapon"}};
const Engine::LootItem kAmmo{.id = {.tdbid = {0x1002}}, .quantity = 30, .tags = {"Ammo"}};
const Engine::LootItem kQuestShard{.id = {.tdbid = {0x2001}}, .quantity = 1, .tags = {"Quest", "Shard"}};

// Keeps the order of the items, so the comparisons below depend on order but not on quantity or
// tags.
std::vector<uint64_t> Ids(const std::vector<Engine::LootItem>& items) {
    std::vector<uint64_t> ids;
    for (const Engine::LootItem& item : items) ids.push_back(item.id.tdbid.value);
    return ids;
}

// Looks the entity up by its id, because the handle can still hold an object that has left the
// world. The handle must hold an Engine::Entity, as the cast does not check.
bool InWorld(const Object& entity) {
    return static_cast<bool>(Engine::FindWorldEntity(static_cast<Engine::Entity*>(entity.Get())->entityId));
}

using GameplayRole = GameEnum<kGameplayRole>;
using MappinState = GameEnum<kMappinVisualState>;
using OutlineType = GameEnum<kFocusOutlineType>;

// Spawns loot under ids of its own and puts what the scripts say about it into one string, so that
// a table row can state the whole look and a failure shows every part at once.
class WorldLoot : public SessionScripts {
protected:
    Object Drop(const std::vector<Engine::LootItem>& items, bool quest = false) {
        return Object(Engine::SpawnItemDrop({++lastId_}, {1, 2, 0, 1}, items, quest).Get());
    }

    // What the HUD, the scanner and the highlight see of a loot object.
    std::string Looks(const Object& object, bool withMappin) {
        std::string looks = CallMethod<bool>(object, "ShouldRegisterToHUD") ? "icon" : "no icon";
        // Any role other than loot reads "no role", and likewise any outline other than kItem
        // reads "no outline" below.
        looks += CallMethod<GameplayRole>(object, "DeterminGameplayRole").value == kRoleLoot ? ", loot" : ", no role";
        // Only asked for on drops; the rows for containers have no mappin part.
        if (withMappin) looks += ", mappin " + std::to_string(CallMethod<MappinState>(object, "DeterminGameplayRoleMappinVisuaState").value);
        looks += CallMethod<Object>(object, "GetDefaultHighlight") ? ", highlight" : ", no highlight";
        looks += CallMethod<OutlineType>(object, "GetCurrentOutline").value == kItem ? ", outline" : ", no outline";
        return looks;
    }

    // Raised before each use, so the first id is 0x7001 and no two objects of a test share one.
    uint64_t lastId_ = 0x7000;
};

// Two things save an item in a session: its own "Quest" tag or the drop's quest flag. The weapon
// in the quest drop stays although it has no such tag. A drop left with nothing is out of the
// world a frame later, while one that keeps the shard stays.
TEST_F(WorldLoot, ADropLosesItsLootAFrameAfterItAppearsButKeepsQuestItems) {
    const struct {
        const char* what;
        bool active;
        bool questDrop;
        std::vector<Engine::LootItem> items;
        std::vector<uint64_t> spawned;     // the same frame: the world rules empty it as it attaches
        std::vector<uint64_t> nextFrame;
        bool inWorld;
    } cases[] = {
        {"weapon and quest shard", true, false, {kWeapon, kQuestShard}, {0x2001}, {0x2001}, true},
        {"weapon and ammo", true, false, {kWeapon, kAmmo}, {}, {}, false},
        {"a quest drop", true, true, {kWeapon}, {0x1001}, {0x1001}, true},
        {"inactive", false, false, {kWeapon, kAmmo}, {0x1001, 0x1002}, {0x1001, 0x1002}, true},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Object drop = Drop(c.items, c.questDrop);
        // Read before any frame has run, to catch what happens while the drop attaches.
        EXPECT_EQ(Ids(Engine::LootItems(Engine::Handle<Engine::Entity>(static_cast<Engine::Entity*>(drop.Get())))), c.spawned) << c.what;
        RunFrames(1, 1.0 / 60);
        // The handle still gives access to the drop's items here, even in the case where the drop
        // has been despawned.
        EXPECT_EQ(Ids(Engine::LootItems(Engine::Handle<Engine::Entity>(static_cast<Engine::Entity*>(drop.Get())))), c.nextFrame) << c.what;
        EXPECT_EQ(InWorld(drop), c.inWorld) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(WorldLoot, LootAddedToAKeptDropGoesTheNextFrame) {
    // The shard keeps this drop in the world past its first frame, so there is something to add
    // loot to. The test never calls SetActive and so relies on the fixture starting in a session.
    Engine::Handle<Engine::Entity> drop = Engine::SpawnItemDrop({0x7777}, {0, 0, 0, 1}, {kQuestShard});
    RunFrames(1, 1.0 / 60);
    Engine::AddLootItem(drop, kAmmo);
    // Unlike loot present at the spawn, which goes while the drop attaches, added loot is still
    // there until the next frame.
    EXPECT_EQ(Ids(Engine::LootItems(drop)), (std::vector<uint64_t>{0x2001, 0x1002}));
    RunFrames(1, 1.0 / 60);
    EXPECT_EQ(Ids(Engine::LootItems(drop)), (std::vector<uint64_t>{0x2001}));
    EXPECT_EQ(Errors(), "");
}

// Every object holds the quest shard, so no drop is emptied and despawned before it is looked at.
// It also shows that a quest item inside does not bring the looks back: only the quest flag of the
// drop or container does.
TEST_F(WorldLoot, DropsAndContainersShowNoLootInASessionUnlessTheyBelongToAQuest) {
    const struct {
        const char* what;
        bool container;
        bool quest;
        bool active;
        const char* looks;
    } cases[] = {
        {"drop", false, false, true, "no icon, no role, mappin 2, no highlight, no outline"},
        {"quest drop", false, true, true, "icon, loot, mappin 1, highlight, outline"},
        {"drop, inactive", false, false, false, "icon, loot, mappin 1, highlight, outline"},
        {"container", true, false, true, "no icon, no role, no highlight, no outline"},
        {"quest container", true, true, true, "icon, loot, highlight, outline"},
        {"container, inactive", true, false, false, "icon, loot, highlight, outline"},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Object loot = c.container ? Object(Engine::SpawnLootContainer({++lastId_}, {0, 0, 0, 1}, {kQuestShard}, c.quest).Get())
                                  : Drop({kQuestShard}, c.quest);
        EXPECT_EQ(Looks(loot, !c.container), c.looks) << c.what;
        // The remaining checks are for drops only, which count as containers themselves as long as
        // their loot is shown.
        if (c.container) continue;
        EXPECT_EQ(CallMethod<bool>(loot, "IsContainer"), !c.active || c.quest) << c.what;
        CallMethodVoid(loot, "ToggleLootHighlight", true);
        // The highlight was just switched on, so false means that the session refused it, not that
        // nobody asked.
        EXPECT_EQ(CallMethod<bool>(loot, "IsLootHighlighted"), !c.active || c.quest) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

// The item is given no quest flag of its own: the rows differ only in the drop it belongs to and
// in whether the plug-in is active, so the result has to come from the drop.
TEST_F(WorldLoot, AnItemOfACutDropIsCutWithIt) {
    const struct {
        const char* what;
        bool questDrop;
        bool active;
        const char* looks;
    } cases[] = {
        {"item of a drop", false, true, "no role, no container, no highlight, no outline, not lit"},
        {"item of a quest drop", true, true, "loot, container, highlight, outline, lit"},
        {"item of a drop, inactive", false, false, "loot, container, highlight, outline, lit"},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Engine::Handle<Engine::Entity> drop = Engine::SpawnItemDrop({++lastId_}, {0, 0, 0, 1}, {kWeapon}, c.questDrop);
        // The third argument ties the item to its drop. No frame runs between the spawns and the
        // checks, so the cut drop has not yet had the frame after which an empty one is despawned.
        Object item(Engine::SpawnItemObject({++lastId_}, {0, 0, 0, 1}, drop).Get());
        // Must come before the string is built, as "lit" tells whether this request was taken.
        CallMethodVoid(item, "ToggleLootHighlight", true);
        // Built here rather than with Looks, since an item is checked for container and lit state
        // and not for HUD icon or mappin.
        std::string looks = CallMethod<GameplayRole>(item, "DeterminGameplayRole").value == kRoleLoot ? "loot" : "no role";
        looks += CallMethod<bool>(item, "IsContainer") ? ", container" : ", no container";
        looks += CallMethod<Object>(item, "GetDefaultHighlight") ? ", highlight" : ", no highlight";
        looks += CallMethod<OutlineType>(item, "GetCurrentOutline").value == kItem ? ", outline" : ", no outline";
        looks += CallMethod<bool>(item, "IsLootHighlighted") ? ", lit" : ", not lit";
        EXPECT_EQ(looks, c.looks) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

// The puppets are made alike in all cases; only the answer to IsRemoteEntity and the active state
// differ. A dead world NPC loses container, highlight and outline in a session, while a copy keeps
// them as if there were none.
TEST_F(WorldLoot, ADeadWorldNpcIsNoContainerInASessionWhileACopyStaysTheGames) {
    const struct {
        const char* what;
        bool copy;
        bool active;
        bool container;
        bool highlight;
    } cases[] = {
        {"world NPC", false, true, false, false},
        {"copy of a remote player", true, true, true, true},
        {"world NPC, inactive", false, false, true, true},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        // Set again in each case, before any question is put to the puppet, so that no answer is
        // left from the case before.
        Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(c.copy));
        Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
        npc->entityId = {++lastId_};
        // The checks are about a body that can be looted, so the puppet has to be dead before it
        // is asked.
        npc->dead = true;
        Object puppet(npc.Get());
        EXPECT_EQ(CallMethod<bool>(puppet, "IsContainer"), c.container) << c.what;
        EXPECT_EQ(static_cast<bool>(CallMethod<Object>(puppet, "GetDefaultHighlight")), c.highlight) << c.what;
        // Outline and highlight are expected to come and go together, so one column serves for
        // both.
        EXPECT_EQ(CallMethod<OutlineType>(puppet, "GetCurrentOutline").value == kItem, c.highlight) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(WorldLoot, OnlyPuppetsThatAreNeitherThePlayerNorACopyAreWorldNpcs) {
    Engine::Handle<Engine::PlayerPuppet> player = Engine::SpawnLocalPlayer({0x51}, {0, 0, 0, 1});
    Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
    npc->entityId = {0x61};
    // The first two cases use the same NPC and differ only in the answer to IsRemoteEntity. For
    // the player that answer is false, so it has to be ruled out for being the player and not as a
    // copy.
    const struct {
        const char* what;
        Object puppet;
        bool copy;
        bool worldNpc;
    } cases[] = {
        {"NPC", Object(npc.Get()), false, true},
        {"copy", Object(npc.Get()), true, false},
        {"player", Object(player.Get()), false, false},
    };
    for (const auto& c : cases) {
        Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(c.copy));
        // Asks the scripts' rule directly, without going through the looks or the active state
        // that the tests above depend on.
        EXPECT_EQ(CallGlobal<bool>("Vantorel.Strip.VantorelIsWorldNpc", c.puppet), c.worldNpc) << c.what;
    }
    Engine::RemoveLocalPlayer();
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
