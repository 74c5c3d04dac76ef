#pragma once
// The plug-in's animation layer on remote copies: its tuning, its readiness and turning it off.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"
#include "plugin/sync/remote_player_record.h"

namespace Vantorel {

class NetworkGameSystem;

// The layer's knobs, read from the options every 2 s by the copy tick; seconds and degrees.
struct AnimLayerTuning {
    float rateMin = 0.75f;
    float rateMax = 1.5f;
    float walkRate = 1.35f;
    float blend = 0.15f;
    float pauseBlend = 0.05f;
    float turn = 0.12f;
    float tierBlend = 0.1f;
    float weightBlend = 0.18f;
    float sprintCone = 30;
    float airIn = 0.06f;
    float airOut = 0.1f;
    float airDelay = 0.04f;
    float fall = 0.9f;
    bool full = true;
    bool air = true;
    bool edges = true;
    float edgeIn = 0.08f;
    float edgeOut = 0.3f;
    float edgeAbort = 0.08f;
    float edgeStill = 0.25f;
    float stopAfter = 0.4f;
    float startTurnLimit = 60;
};

// The tuning from the options, each value within its range.
AnimLayerTuning ReadAnimLayerTuning();

// Whether copies can be spawned from the layer templates, and from their ITP templates.
bool LayerTemplatesReady();
bool ItpTemplatesReady();

// Takes the layer off a copy.
void LayerOff(RemotePlayerRecord& record, const Engine::Handle<Engine::IScriptable>& entity);
// Writes out the layer's diagnostics table when it is open.
void FlushAnimLayerDiagnostics();

// Natives.
void LayerPause(NetworkGameSystem& system, Engine::EntityID entity, float seconds);
bool LayerStrike(NetworkGameSystem& system, Engine::EntityID entity, int32_t weapon, int32_t index);

}  // namespace Vantorel
