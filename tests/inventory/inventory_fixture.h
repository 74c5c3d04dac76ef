#pragma once
// The server inventory in the bundle's scripts: the scripts are loaded once per suite (with the
// probes of tests/inventory/probes), and each test starts on a new game instance (new systems, no
// timers, nothing recorded) with the plug-in active, the test item records described and the
// local player in the world with his arms and nothing else. Server texts go in through the
// plug-in's character callback; time goes in steps of 50 ms that run the plug-in's timers and the
// engine's frames.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/entity.h"
#include "platform/engine/game_world.h"
#include "tests/scriptface/suite_bundle.h"

namespace Inventory {

using Object = Engine::Handle<Engine::IScriptable>;

class LoadedInventory final : public ScriptFace::SuiteBundle {
public:
    void Start();
    // A new game instance with the plug-in's system: fresh systems, no timers, nothing recorded.
    void Fresh();

    using BundleScripts::CallNetVoid;
};

class InventorySuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static LoadedInventory& Bundle() { return *bundle_; }

    // A character-channel text from the server, as the plug-in hands it to the scripts.
    void Server(const std::string& line);
    // The texts the scripts sent to the server, in order; ForgetSent drops them.
    std::vector<std::string> Sent();
    void ForgetSent() { Bundle().Recording().Clear(); }
    // The inventory's log lines, without their "[inv] " tag.
    std::vector<std::string> Logs();
    void Step(double seconds);
    // The FULL text and the second after it, when the list goes in.
    void Full(const std::string& records);

    // What the game holds: carried quantity of the record, whether the player wears it in the
    // area's slot, whether he wears it at all.
    int32_t Held(const std::string& record);
    bool WornAt(const std::string& record, const std::string& area, int32_t index);
    bool Worn(const std::string& record);
    // The loot or the shot of the game: the player gains (or loses) items outside any script.
    void Gain(const std::string& record, int32_t amount);
    void Lose(const std::string& record, int32_t amount);
    // The game's own equip request for the record at that slot index (-1: the game's choice), and
    // its unequip request for the area's slot.
    void GameEquip(const std::string& record, int32_t index);
    void GameUnequip(const std::string& area, int32_t index);

    // The issued stacks as "uid|tdb|qty|slot|pending use", in order.
    std::vector<std::string> Issued();
    bool Ready();
    // The record in the player's right-arm attachment slot (0 for none), and putting one there
    // (an empty name empties it).
    Engine::TweakDBID Arms();
    void SetArms(const std::string& record);

    template <class Result, class... Values>
    Result Probe(const std::string& name, Values... values) {
        return Bundle().CallGlobal<Result>("Vantorel.Tests.Inventory." + name, values...);
    }
    template <class... Values>
    void Run(const std::string& name, Values... values) {
        Bundle().CallGlobalVoid("Vantorel.Tests.Inventory." + name, values...);
    }
    template <class... Values>
    std::string Text(const std::string& name, Values... values) {
        return Probe<Engine::String>(name, values...).c_str();
    }

    static inline LoadedInventory* bundle_ = nullptr;
    Engine::Handle<Engine::PlayerPuppet> player_;
};

}  // namespace Inventory
