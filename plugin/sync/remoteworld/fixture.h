#pragma once
// A logged-in session for the remote world sync: the simulated engine with its local player, the
// stand-in game's scripts, a driven clock, and helpers that announce remotes as the server does,
// hand transform entries to the registry and play frames (the plug-in's tick, then the world's
// step). Remote players are announced through the dispatcher's own SpawnEntity road.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/world.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/session_test_fixture.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/remoteworld/registry.h"

namespace Vantorel::Testing {

class RemoteWorldTest : public SessionTest {
protected:
    static constexpr uint64_t kCrowdRecord = 0x1F2A3B4C5Dull;  // not in the game's database

    void SetUp() override {
        SessionTest::SetUp();
        Win::DriveSteadyClock();
        ConnectAndLogIn();
        player_ = Engine::SpawnLocalPlayer({1}, {0, 0, 0, 1});
    }
    void TearDown() override {
        if (!folder_.empty()) {
            UseOptions("");
            std::filesystem::remove_all(folder_);
        }
        Engine::ClearWorldEntities();
        Win::ReleaseSteadyClock();
        SessionTest::TearDown();
    }

    // The plug-in's options from now on, as a vantorel.ini of a folder of the test's own.
    void UseOptions(const std::string& iniText) {
        if (folder_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "remote-world-XXXXXX").string();
            folder_ = ::mkdtemp(pattern.data());
        }
        std::ofstream(folder_ / "vantorel.ini", std::ios::trunc) << iniText;
        LoadConfigFrom(PluginFolder());
    }
    // The rows of a table in the folder of UseOptions, split at its commas (a line that ends with
    // one has an empty last cell); none when there is no such file.
    std::vector<std::vector<std::string>> TableRows(const std::string& fileName) {
        std::ifstream file(folder_ / fileName);
        std::vector<std::vector<std::string>> rows;
        std::string line;
        while (std::getline(file, line)) {
            std::vector<std::string> cells;
            std::stringstream cellStream(line);
            std::string cell;
            while (std::getline(cellStream, cell, ',')) cells.push_back(cell);
            if (!line.empty() && line.back() == ',') cells.emplace_back();
            rows.push_back(cells);
        }
        return rows;
    }
    // The folder of UseOptions as the plug-in names folders.
    std::string PluginFolder() { return Win::ToWindowsPath(folder_) + "\\"; }

    SyncState& Sync() { return SyncOf(System()); }

    // The server announces a remote at a place.
    void Announce(uint64_t netId, float x, float y, float z = 0, uint64_t record = kCrowdRecord) {
        Wire::ByteWriter payload;
        payload.PutU64(netId);
        payload.PutU64(record);
        payload.PutF32(x);
        payload.PutF32(y);
        payload.PutF32(z);
        std::vector<uint8_t> bytes = payload.Take();
        Deliver(Message(Wire::ClientBoundKind::SpawnEntity, bytes));
        System().PollMessages();
    }

    // A player entry of the batch stamped `ms` (the batch's own stamp), walking with a velocity.
    static Wire::TransformEntry PlayerEntry(uint64_t netId, uint32_t ms, float x, float y, float z = 0) {
        Wire::TransformEntry e;
        e.netId = static_cast<uint32_t>(netId);
        e.time = ms;
        e.x = x;
        e.y = y;
        e.z = z;
        e.interval = 0.05f;
        return e;
    }

    // One batch: its stamp, then its entries.
    void Batch(uint32_t ms, std::initializer_list<Wire::TransformEntry> entries) {
        UpdateBatchTimeBase(System(), ms);
        for (const Wire::TransformEntry& entry : entries) ApplyTransformEntry(System(), entry);
    }

    // One frame of dt seconds: the clock, the plug-in's tick, the world's step.
    void Frame(float dt) {
        Win::AdvanceSteadyClock(static_cast<int64_t>(dt * 1e9));
        System().GameTick(dt);
        Engine::StepWorld(dt);
    }

    // A remote's copy (entity id netId + 5000), placed as the render set leaves it.
    Engine::Handle<Engine::Entity> Place(uint64_t netId, Engine::Vector4 at, bool car = false) {
        Engine::Handle<Engine::Entity> copy =
            car ? Engine::Handle<Engine::Entity>(Engine::MakeHandle<Engine::VehicleObject>())
                : Engine::Handle<Engine::Entity>(Engine::MakeHandle<Engine::NPCPuppet>());
        copy->entityId = Engine::EntityID{netId + 5000};
        copy->SetWorldPosition(at);
        Engine::AddWorldEntity(copy);
        RemoteEntityRegistry& registry = System().registry;
        registry.byNetId[netId] = copy->entityId;
        registry.entityByNetId[netId] = copy->entityId;
        registry.remoteEntities.insert(copy->entityId);
        return copy;
    }

    Engine::Handle<Engine::Entity> CopyOf(uint64_t netId) {
        auto found = System().registry.byNetId.find(netId);
        if (found == System().registry.byNetId.end()) return {};
        return Engine::FindWorldEntity(found->second);
    }

    // The recorded calls of a script method, their argument texts in order.
    std::vector<std::string> Calls(const std::string& method) {
        std::vector<std::string> texts;
        for (const GameHost::ScriptCall& call : scripts_.CallsOf(method)) texts.push_back(call.text);
        return texts;
    }

    Engine::Handle<Engine::PlayerPuppet> player_;
    std::filesystem::path folder_;
};

}  // namespace Vantorel::Testing
