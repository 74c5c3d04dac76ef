#include "plugin/sync/animation_layer.h"

#include <algorithm>

#include "plugin/core/base/options.h"

namespace Vantorel {
namespace {

float Knob(const char* key, double fallback, double low, double high) {
    return static_cast<float>(std::clamp(GetOption(key, fallback), low, high));
}

bool Switch(const char* key) { return GetOption(key, 1) > 0.5; }

}  // namespace

AnimLayerTuning ReadAnimLayerTuning() {
    AnimLayerTuning tuning;
    tuning.rateMin = Knob("anim_layer_rate_min", 0.75, 0.3, 1);
    tuning.rateMax = Knob("anim_layer_rate_max", 1.5, 1, 3);
    tuning.walkRate = Knob("anim_layer_walk_rate", 1.35, 1, 2);
    tuning.blend = Knob("anim_layer_blend", 0.15, 0, 2);
    tuning.turn = Knob("anim_layer_turn", 0.12, 0, 2);
    tuning.tierBlend = Knob("anim_layer_tier", 0.1, 0, 2);
    tuning.sprintCone = Knob("anim_layer_sprint_cone", 30, 0, 180);
    tuning.fall = Knob("anim_layer_fall", 0.9, 0.2, 10);
    tuning.full = Switch("anim_layer_full");
    tuning.air = Switch("anim_layer_air");
    tuning.edges = Switch("anim_layer_edges");
    tuning.edgeOut = Knob("anim_layer_edge_out", 0.3, 0.05, 2);
    tuning.edgeStill = Knob("anim_layer_edge_still", 0.25, 0, 5);
    return tuning;
}

// The animation layer work fills these; until then the layer is never ready, no copy has a
// layer to take off, pause or strike, and there is no diagnostics table.
bool LayerTemplatesReady() { return false; }

bool ItpTemplatesReady() { return false; }

void LayerOff(RemotePlayerRecord&, const Engine::Handle<Engine::IScriptable>&) {}

void FlushAnimLayerDiagnostics() {}

void LayerPause(NetworkGameSystem&, Engine::EntityID, float) {}

bool LayerStrike(NetworkGameSystem&, Engine::EntityID, int32_t, int32_t) { return false; }

}  // namespace Vantorel
