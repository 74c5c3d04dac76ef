#pragma once
// Where received messages go beyond the network game system itself: the remote world sync
// (teleports of copies, forgetting and removing remote entities, the batch clock, transform
// entries, traversal lines, whether copies get player bodies), voice, the package service, the script host, the in-game page and
// screenshots. The plug-in's own owners answer (PluginDispatchTargets); a test puts a recorder
// in their place to see what a message handed over.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "plugin/core/wire/transform_batch.h"

namespace Vantorel {

class NetworkGameSystem;

class DispatchTargets {
public:
    virtual ~DispatchTargets() = default;

    virtual void TeleportRemotePuppet(NetworkGameSystem& system, Engine::IScriptable* entity, Engine::Vector4 position,
                                      float yaw) = 0;
    virtual void ForgetRemoteCopy(NetworkGameSystem& system, uint64_t netId) = 0;
    virtual void RemoveRemoteEntity(NetworkGameSystem& system, uint64_t netId) = 0;
    virtual void UpdateBatchTimeBase(NetworkGameSystem& system, uint32_t serverTime) = 0;
    virtual void ApplyTransformEntry(NetworkGameSystem& system, const Wire::TransformEntry& entry) = 0;
    virtual void HandleTraversalLine(NetworkGameSystem& system, std::string_view line) = 0;
    // Whether remote players' copies are built as player bodies (the avatar mode's answer).
    virtual bool VPuppetsEnabled() = 0;
    virtual void ReceiveVoice(uint64_t speaker, uint8_t flags, uint8_t sequence, std::span<const uint8_t> opus) = 0;
    virtual void ReceivePackageData(std::span<const uint8_t> bytes) = 0;
    virtual void ReceiveScriptEvent(std::span<const uint8_t> bytes) = 0;
    virtual void EmitPageEvent(const std::string& name, const std::string& payload) = 0;
    virtual void RequestScreenshot(const std::string& tag) = 0;
    virtual void StartScreenshotSeries(float interval, const std::string& tag) = 0;
};

// The plug-in's owners, one for the process.
DispatchTargets& PluginDispatchTargets();

}  // namespace Vantorel
