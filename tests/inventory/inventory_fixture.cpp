/*
 * Drives the inventory scripts from outside and reads back what they did. A suite loads the
 * scripts once into bundle_, and SetUp then renews the game instance, the item records and the
 * player for each test. Server texts enter through the plug-in's callback, and what they set off
 * later happens as Step runs the timers. Held, Gain, Lose and the arm calls work on the engine
 * through player_, while script probes read the worn and issued items and make the game's
 * requests.
 */
#include "tests/inventory/inventory_fixture.h"

#include <cmath>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/item_records.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/scriptface/game_thread_natives.h"

namespace Inventory {
namespace {

const char* const kLogTag = "[inv] ";
const Engine::EntityID kPlayer{0x61};

}  // namespace

void LoadedInventory::Start() {
    SuiteBundle::Start("tests/inventory/probes");
    // From here on the scripts' timers run when Step calls RunDueLater, so waits take no real
    // time.
    ScriptFace::TakeOverRunLater();
}

void LoadedInventory::Fresh() {
    // Done first, so that no callback queued by the last test runs in the new instance.
    ScriptFace::DropQueuedLater();
    FreshGame();
}

void InventorySuite::SetUpTestSuite() {
    bundle_ = new LoadedInventory();
    bundle_->Start();
}

void InventorySuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    // The pointer is shared by the suites derived from this class, and each loads its own bundle;
    // null means that none is loaded.
    bundle_ = nullptr;
}

void InventorySuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    // Set before Fresh, so that the answer already holds when the new systems start.
    Bundle().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    Engine::ForgetItemRecords();
    Engine::DescribeTestItemRecords();
    // The arm tests turn this switch on and leave it on.
    Engine::SetArmSlotUpdateIgnored(false);
    Bundle().Fresh();
    Bundle().Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
    player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    SetArms("Items.HolsteredFists");
}

void InventorySuite::TearDown() {
    // An error in the scripts fails the test even when its own checks passed.
    EXPECT_EQ(Bundle().Errors(), "");
    ScriptFace::DropQueuedLater();
    player_ = {};
    Engine::RemoveLocalPlayer();
    Engine::ClearWorldEntities();
    Engine::ForgetItemRecords();
}

void InventorySuite::Server(const std::string& line) { Bundle().CallNetVoid("OnCharacterPacket", Engine::String(line)); }

std::vector<std::string> InventorySuite::Sent() { return Bundle().SentTexts(); }

std::vector<std::string> InventorySuite::Logs() { return Bundle().TaggedLogs(kLogTag); }

void InventorySuite::Step(double seconds) {
    // Rounded, because the division can land just under a whole number and a plain cast would lose
    // a frame; 0.9 s gives 18 frames.
    const int frames = static_cast<int>(std::lround(seconds / 0.05));
    // A hair over each frame, so that sums of frames never fall short of a timer's due time.
    for (int i = 0; i < frames; ++i) {
        ScriptFace::RunDueLater(0.05 + 1e-7);
        Engine::BeginFrame(0.05);
    }
}

void InventorySuite::Full(const std::string& records) {
    Server("INV|FULL~" + records);
    Step(1.0);
}

int32_t InventorySuite::Held(const std::string& record) {
    for (const auto& [carried, amount] : Engine::CarriedItems(*player_.Get())) {
        if (carried == Engine::TweakDBIdOf(record)) return amount;
    }
    return 0;
}

bool InventorySuite::WornAt(const std::string& record, const std::string& area, int32_t index) {
    return Probe<bool>("TestWornAt", Engine::String(record), Engine::String(area), index);
}

bool InventorySuite::Worn(const std::string& record) { return Probe<bool>("TestWorn", Engine::String(record)); }

void InventorySuite::Gain(const std::string& record, int32_t amount) {
    // Goes past the scripts, so that a test can make the game's holdings differ from the issued
    // list.
    Engine::AddCarriedItem(*player_.Get(), Engine::TweakDBIdOf(record), amount);
}

void InventorySuite::Lose(const std::string& record, int32_t amount) {
    Engine::TakeCarriedItem(*player_.Get(), Engine::TweakDBIdOf(record), amount);
}

void InventorySuite::GameEquip(const std::string& record, int32_t index) { Run("TestGameEquip", Engine::String(record), index); }

void InventorySuite::GameUnequip(const std::string& area, int32_t index) { Run("TestGameUnequip", Engine::String(area), index); }

std::vector<std::string> InventorySuite::Issued() {
    std::vector<std::string> items;
    const int32_t count = Probe<int32_t>("TestIssuedCount");
    for (int32_t i = 0; i < count; ++i) items.push_back(Text("TestIssued", i));
    return items;
}

bool InventorySuite::Ready() { return Probe<bool>("TestReady"); }

Engine::TweakDBID InventorySuite::Arms() {
    for (const Engine::SlottedItem& slotted : Engine::SlottedItems(*player_.Get())) {
        if (slotted.slot == Engine::TweakDBIdOf("AttachmentSlots.RightArm")) return slotted.item;
    }
    // A missing entry for the slot reads the same as an emptied one.
    return {};
}

void InventorySuite::SetArms(const std::string& record) {
    Engine::WearInSlot(Engine::Handle<Engine::Entity>(player_.Get()), Engine::TweakDBIdOf("AttachmentSlots.RightArm"),
                       record.empty() ? Engine::TweakDBID{} : Engine::TweakDBIdOf(record));
}

}  // namespace Inventory
