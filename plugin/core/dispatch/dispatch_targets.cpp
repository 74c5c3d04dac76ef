#include "plugin/core/dispatch/dispatch_targets.h"

#include "plugin/packages/package_service.h"
#include "plugin/packages/script_game.h"
#include "plugin/sync/avatars/mode.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/copydrive/ai_command.h"
#include "plugin/sync/copydrive/traversal.h"
#include "plugin/sync/remoteworld/registry.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/shots/shots.h"
#include "plugin/voice/voice.h"

namespace Vantorel {
namespace {

class PluginTargets final : public DispatchTargets {
public:
    void TeleportRemotePuppet(NetworkGameSystem& system, Engine::IScriptable* entity, Engine::Vector4 position,
                              float yaw) override {
        Vantorel::TeleportRemotePuppet(system, entity, position, yaw);
    }
    void ForgetRemoteCopy(NetworkGameSystem& system, uint64_t netId) override { Vantorel::ForgetRemoteCopy(system, netId); }
    void RemoveRemoteEntity(NetworkGameSystem& system, uint64_t netId) override {
        Vantorel::RemoveRemoteEntity(system, netId);
    }
    void UpdateBatchTimeBase(NetworkGameSystem& system, uint32_t serverTime) override {
        Vantorel::UpdateBatchTimeBase(system, serverTime);
    }
    void ApplyTransformEntry(NetworkGameSystem& system, const Wire::TransformEntry& entry) override {
        Vantorel::ApplyTransformEntry(system, entry);
    }
    void HandleTraversalLine(NetworkGameSystem& system, std::string_view line) override {
        Vantorel::HandleTraversalLine(system, line);
    }
    bool VPuppetsEnabled() override { return Vantorel::VPuppetsEnabled(); }
    void ReceiveVoice(uint64_t speaker, uint8_t flags, uint8_t sequence, std::span<const uint8_t> opus) override {
        Voice::Receive(speaker, flags, sequence, opus.data(), opus.size());
    }
    void ReceivePackageData(std::span<const uint8_t> bytes) override {
        Packages::PackageService::Instance().Receive(bytes);
    }
    void ReceiveScriptEvent(std::span<const uint8_t> bytes) override { ScriptGame::OnServerScriptEvent(bytes); }
    void EmitPageEvent(const std::string& name, const std::string& payload) override { WebUI::Emit(name, payload); }
    void RequestScreenshot(const std::string& tag) override { Shots::Request(tag); }
    void StartScreenshotSeries(float interval, const std::string& tag) override { Shots::Series(interval, tag); }
};

}  // namespace

DispatchTargets& PluginDispatchTargets() {
    static PluginTargets targets;
    return targets;
}

}  // namespace Vantorel
