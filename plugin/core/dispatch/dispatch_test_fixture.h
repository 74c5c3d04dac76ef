#pragma once
// A session whose dispatch hands over to a recorder instead of the plug-in's owners, with remote
// entities placed in the stand-in world and in the registry as the render set would place them.
// Hand-overs and the scripts' calls land in one trace, in order.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "plugin/core/dispatch/dispatch_targets.h"
#include "plugin/core/session/session_test_fixture.h"

namespace Vantorel::Testing {

class RecordingTargets final : public DispatchTargets {
public:
    explicit RecordingTargets(std::vector<std::string>& trace) : trace_(trace) {}

    void TeleportRemotePuppet(NetworkGameSystem&, Engine::IScriptable* entity, Engine::Vector4 p, float yaw) override {
        auto* placed = dynamic_cast<Engine::Entity*>(entity);
        Add("TeleportRemotePuppet", std::to_string(placed ? placed->entityId.hash : 0) + "|" + Numbers({p.X, p.Y, p.Z, p.W, yaw}));
    }
    void ForgetRemoteCopy(NetworkGameSystem&, uint64_t netId) override { Add("ForgetRemoteCopy", std::to_string(netId)); }
    void RemoveRemoteEntity(NetworkGameSystem&, uint64_t netId) override { Add("RemoveRemoteEntity", std::to_string(netId)); }
    void UpdateBatchTimeBase(NetworkGameSystem&, uint32_t serverTime) override {
        Add("UpdateBatchTimeBase", std::to_string(serverTime));
    }
    void ApplyTransformEntry(NetworkGameSystem&, const Wire::TransformEntry& e) override {
        Add("ApplyTransformEntry", std::to_string(e.netId) + "|" + Numbers({e.x, e.y, e.z}));
    }
    void HandleTraversalLine(NetworkGameSystem&, std::string_view line) override { Add("HandleTraversalLine", std::string(line)); }
    bool VPuppetsEnabled() override { return vpuppets; }
    void ReceiveVoice(uint64_t speaker, uint8_t flags, uint8_t sequence, std::span<const uint8_t> opus) override {
        Add("ReceiveVoice", std::to_string(speaker) + "|" + std::to_string(flags) + "|" + std::to_string(sequence) + "|" +
                                std::to_string(opus.size()));
    }
    void ReceivePackageData(std::span<const uint8_t> bytes) override { Add("ReceivePackageData", std::to_string(bytes.size())); }
    void ReceiveScriptEvent(std::span<const uint8_t> bytes) override { Add("ReceiveScriptEvent", std::to_string(bytes.size())); }
    void EmitPageEvent(const std::string& name, const std::string& payload) override { Add("EmitPageEvent", name + "|" + payload); }
    void RequestScreenshot(const std::string& tag) override { Add("RequestScreenshot", tag); }
    void StartScreenshotSeries(float interval, const std::string& tag) override {
        Add("StartScreenshotSeries", Numbers({interval}) + "|" + tag);
    }

    bool vpuppets = true;  // as the default avatar mode, which builds player bodies

    static std::string Numbers(std::initializer_list<float> values) {
        std::string text;
        for (float value : values) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", value);
            text += (text.empty() ? "" : ",") + std::string(number);
        }
        return text;
    }

private:
    void Add(const std::string& what, const std::string& detail) { trace_.push_back(what + " " + detail); }
    std::vector<std::string>& trace_;
};

class DispatchTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        System().UseDispatchTargets(targets_);
        scripts_.SetObserver([this](const GameHost::ScriptCall& call, uint64_t) {
            trace_.push_back(call.method + " " + call.text);
        });
        Connect();
    }
    void TearDown() override {
        Engine::ClearWorldEntities();
        SessionTest::TearDown();
    }

    // A remote with its game entity, as the render set leaves it.
    void PlaceRemote(uint64_t netId, uint64_t entityId, Engine::Vector4 position, Engine::Quaternion orientation = {0, 0, 0, 1}) {
        Engine::AddWorldEntity({entityId}, position, orientation);
        RegisterRemote(netId, entityId);
    }
    // In the registry only: its game entity is gone.
    void RegisterRemote(uint64_t netId, uint64_t entityId) {
        RemoteEntityRegistry& registry = System().registry;
        registry.byNetId[netId] = {entityId};
        registry.entityByNetId[netId] = {entityId};
        registry.remoteEntities.insert({entityId});
    }

    // Delivers the messages and carries them out.
    void Receive(std::initializer_list<std::vector<uint8_t>> messages) {
        for (const std::vector<uint8_t>& message : messages) Deliver(message);
        System().PollMessages();
    }

    std::vector<std::string> trace_;
    RecordingTargets targets_{trace_};
};

}  // namespace Vantorel::Testing
