/*
 * Runs voice for one tick: captured frames go out first, then speakers are placed relative to the
 * local player's ears. UpdateVoice passes SendVoiceFrame and SpeakerPosition to the voice feature
 * as callbacks.
 */
#include "plugin/core/session/voice_step.h"

#include <cmath>

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/session/frame_features.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {

float ListenerHeading(Engine::Quaternion q) {
    // Measures how far the rotated Y axis has turned from world Y, counter-clockwise about Z. For
    // r = k = 0.7071 and i = j = 0 this is atan2(1, 0), which gives 90 degrees.
    float radians = std::atan2(-2 * (q.i * q.j - q.r * q.k), 1 - 2 * (q.i * q.i + q.k * q.k));
    return radians * 180 / 3.1415927f;
}

void NetworkGameSystem::UpdateVoice(float dt) {
    if (!FullyConnected) return;
    if (!voiceStarted) {
        voiceStarted = true;
        features_->StartVoice();
    }
    // Sending comes before the player lookup, so captured voice still goes out while there is no
    // local player object.
    features_->VoiceTick(dt, [this](uint8_t flags, uint8_t sequence, const uint8_t* bytes, size_t length) {
        SendVoiceFrame(flags, sequence, bytes, length);
    });
    Engine::Handle<Engine::IScriptable> player = GetLocalPlayerObject();
    if (!player) return;
    Engine::Vector4 position = GetEntityWorldPosition(player.Get());
    Engine::Quaternion orientation = GetEntityWorldOrientation(player.Get());
    features_->PlaceSpeakers({position.X, position.Y, position.Z + kEarHeight}, ListenerHeading(orientation),
                             [this](uint64_t speaker, Voice::Vec& at) { return SpeakerPosition(speaker, at); });
}

bool NetworkGameSystem::SpeakerPosition(uint64_t netId, Voice::Vec& position) {
    auto known = registry.known.find(netId);
    if (known == registry.known.end()) return false;
    // The registry's last known position is the fallback; it stands when the entity is not
    // spawned, not found or gives no live position. Only an unknown netId returns false.
    position = {known->second.x, known->second.y, known->second.z + kEarHeight};
    auto spawned = registry.byNetId.find(netId);
    if (spawned == registry.byNetId.end()) return true;
    std::optional<Engine::Handle<Engine::IScriptable>> entity = GetEntityById(spawned->second, true);
    if (!entity) return true;
    if (std::optional<Engine::Vector4> live = ScriptWorldPosition(entity->Get())) {
        position = {live->X, live->Y, live->Z + kEarHeight};
    }
    return true;
}

}  // namespace Vantorel
