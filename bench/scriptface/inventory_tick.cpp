/*
 * Puts a server-issued list of stacks into the game and then runs the inventory script's OnTick
 * once per frame. The constructor describes the item records, spawns the player and applies the
 * list at once; Frame optionally disturbs the carried items before the tick, and DidWork compares
 * what is carried and what was reported with the number of frames played. The record names come
 * from the same two helpers everywhere, so the described records, the list and the disturbance
 * stay in step.
 */
#include "bench/scriptface/inventory_tick.h"

#include <cstdio>
#include <string>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/item_records.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "bench/scriptface/session_start.h"
#include "tests/scriptface/bundle_machine.h"

namespace InventoryTickBench {
namespace {

constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kAmmo = 3;
constexpr Engine::EntityID kPlayer{0x53};
const char* const kForeign = "Items.Test_Junk";

std::string GeneralRecord(int i) { return "Items.Bench_" + std::to_string(i); }
std::string AmmoRecord(int i) { return "Ammo.Bench_" + std::to_string(i); }

// The server's list: the general stacks, then the ammunition with 1000 rounds each.
std::string FullLine() {
    std::string line = "INV|FULL";
    // General stacks are numbered 1 to 97 and ammunition 1000 to 1002, so the numbers stay
    // distinct as long as there are fewer than 1000 general stacks.
    for (int i = 0; i < kStacks - kAmmo; ++i) line += "~" + std::to_string(i + 1) + "|" + GeneralRecord(i) + "|1|";
    // A drifting frame takes one round from each stack and nothing here refills them, so a
    // drifting run has to stay below 1000 frames for DidWork to find all stacks held.
    for (int i = 0; i < kAmmo; ++i) line += "~" + std::to_string(1000 + i) + "|" + AmmoRecord(i) + "|1000|";
    return line;
}

void DescribeRecords() {
    Engine::DescribeTestItemRecords();
    for (int i = 0; i < kStacks - kAmmo; ++i) Engine::DescribeItemRecord(Engine::TweakDBIdOf(GeneralRecord(i)), {.itemType = "Gen_Junk", .category = "General"});
    for (int i = 0; i < kAmmo; ++i) Engine::DescribeItemRecord(Engine::TweakDBIdOf(AmmoRecord(i)), {.itemType = "Con_Ammo", .category = "Ammo"});
}

bool Call(const Engine::Handle<Engine::IScriptable>& object, const char* method, std::span<const Engine::ScriptArgument> arguments = {}) {
    // A null handle gives false before its pointer is used, so a system that was not found shows
    // up as a failed call.
    return object && Engine::CallMethod(&Engine::ExecuteFunction, object.Get(), Engine::CName(method), nullptr, arguments);
}

}  // namespace

TickSession::TickSession(bool drifting) : drifting_(drifting) {
    scripts_ = ScriptFace::StartBundleScripts();
    Engine::CreateGameInstance();
    DescribeRecords();
    network_ = ScriptFace::CreateNetworkSystem();
    player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    Engine::WearInSlot(Engine::Handle<Engine::Entity>(player_.Get()), Engine::TweakDBIdOf("AttachmentSlots.RightArm"),
                       Engine::TweakDBIdOf("Items.HolsteredFists"));
    scripts_->Recording().Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
    inventory_ = Engine::FindScriptableSystem(Engine::CName("Vantorel.Inventory.VantorelServerInventory"));
    Engine::String line(FullLine());
    // The serial of the first list, as OnPacket runs just once here.
    int32_t serial = 1;
    Engine::ScriptArgument text = Engine::Arg(line), first = Engine::Arg(serial);
    // The list goes in at once, without the second the game waits for it.
    if (!Call(inventory_, "OnPacket", {&text, 1}) || !Call(inventory_, "ApplyIfLatest", {&first, 1}))
        std::fprintf(stderr, "the inventory did not take its list\n");
    // DidWork counts every packet recorded, so those sent during the start must not remain.
    scripts_->Recording().Clear();
}

TickSession::~TickSession() {
    // The handles are let go before the session stops. The item records are not held by this
    // object, so they are dropped by name here.
    inventory_ = {};
    player_ = {};
    Engine::ForgetItemRecords();
    ScriptFace::StopSession();
}

bool TickSession::Frame(int) {
    if (drifting_) {
        // The disturbance comes before OnTick, so the same frame's tick has to deal with it and
        // nothing foreign is left over after the last frame.
        Engine::AddCarriedItem(*player_.Get(), Engine::TweakDBIdOf(kForeign), 1);
        for (int i = 0; i < kAmmo; ++i) Engine::TakeCarriedItem(*player_.Get(), Engine::TweakDBIdOf(AmmoRecord(i)), 1);
    }
    Engine::BeginFrame(kFrameSeconds);
    bool ok = Call(inventory_, "OnTick");
    scripts_->EndFrame();
    // Counted even when the tick failed, so that DidWork still expects that frame's reports.
    ++frames_;
    return ok;
}

bool TickSession::DidWork() {
    int held = 0, foreign = 0;
    for (const auto& [record, amount] : Engine::CarriedItems(*player_.Get())) {
        // Foreign items are counted apart, so that one left behind cannot stand in for a missing
        // stack; a stack at zero does not count as held.
        if (record == Engine::TweakDBIdOf(kForeign)) foreign += amount;
        else if (amount > 0) ++held;
    }
    size_t reports = scripts_->Recording().CallsOf("NetworkGameSystem.SendCharacterPacket").size();
    // One report per ammunition and frame: 600 drifting frames make 1800. Without drifting a
    // single report is already a failure.
    size_t expectedReports = drifting_ ? static_cast<size_t>(frames_ * kAmmo) : 0;
    if (held == kStacks && foreign == 0 && reports == expectedReports) return true;
    std::fprintf(stderr, "the tick did not do its work: %d of %d stacks held, %d foreign items left, %zu of %zu reports\n", held,
                 kStacks, foreign, reports, expectedReports);
    return false;
}

}  // namespace InventoryTickBench
