#pragma once
// The plug-in's animation layer on remote copies and the local double: copies spawned from the
// layer templates get the feature "vantorelLayer" every frame, computed from their motion
// (animation_layer_feed.h). Here: the tuning, the template checks, the feature's making and
// applying, turning it off, the pause and strike natives and the diagnostics. Game thread,
// except where a native says otherwise.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"
#include "plugin/sync/copydrive/animation_layer_feed.h"
#include "plugin/sync/copydrive/remote_player_record.h"

namespace Vantorel {

class NetworkGameSystem;

// The tuning from the options, each value within its range.
AnimLayerTuning ReadAnimLayerTuning();

// Whether copies can be spawned from the layer templates, and from their ITP templates: asked of
// the depot and the type system once per process, with one line saying why not.
bool LayerTemplatesReady();
bool ItpTemplatesReady();

// Which avatar template an entity was spawned from: 1 male layer, 2 female layer, 3 male ITP,
// 4 female ITP, 0 any other.
int32_t TemplateKindOf(const Engine::IScriptable* entity);
inline bool IsFemaleKind(int32_t kind) { return kind == 2 || kind == 4; }
inline bool IsItpKind(int32_t kind) { return kind == 3 || kind == 4; }

// The kind of the record's entity, kept while the entity stays; a new entity starts the
// record's layer afresh.
int32_t CopyTemplateKind(RemotePlayerRecord& record, const Engine::IScriptable* entity, uint64_t entityId);

// One frame of the layer of a copy (key: its network id, kDoubleKey for the double) whose kind
// is not 0: the pause table, the feed, and the feature applied when it carries anything or has
// just stopped carrying anything. Returns the feed.
AnimLayerFeed ApplyLayer(NetworkGameSystem& system, uint64_t key, RemotePlayerRecord& record,
                         const Engine::Handle<Engine::IScriptable>& entity, uint64_t entityId, AnimLayerInput input);

// The input's strike, from the entity's one-shot window (advanced by dt; a finished window goes),
// and its traversal, from the step while it plays or fades.
void AddStrikeAndTraversal(NetworkGameSystem& system, uint64_t entityId, int32_t templateKind,
                           const TraversalStep& traversal, float dt, AnimLayerInput& input);

// Takes the layer off a copy: an empty feature when one was applied, and a fresh state.
void LayerOff(RemotePlayerRecord& record, const Engine::Handle<Engine::IScriptable>& entity);

// A new "VantorelAnimLayer" holding the feed's values; empty off the game thread or when the
// class lacks any of its Float fields.
Engine::Handle<Engine::IScriptable> MakeLayerFeature(const AnimLayerFeed& feed);

// With the option anim_layer_diag: one row of vantorel_animlayer.csv for the copy and, while it
// has a layer, the 2 s summary line.
void WriteAnimLayerDiag(NetworkGameSystem& system, uint64_t key, RemotePlayerRecord& record,
                        const Engine::Handle<Engine::IScriptable>& entity, const AnimLayerInput& input,
                        const AnimLayerFeed& feed, Engine::Vector4 body, float lookAngle);
// Writes out the layer's diagnostics table when it is open.
void FlushAnimLayerDiagnostics();

// Natives.
void LayerPause(NetworkGameSystem& system, Engine::EntityID entity, float seconds);
bool LayerStrike(NetworkGameSystem& system, Engine::EntityID entity, int32_t weapon, int32_t index);

// The per-process checks are made again at their next use, as in a new process.
void ForgetAnimLayerChecks();

}  // namespace Vantorel
