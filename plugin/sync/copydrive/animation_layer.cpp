/*
 * Turns a copy's motion into a feature object that the scripts apply to its animation graph.
 * ApplyLayer takes the pause, the layer state in the copy's record and the session's tuning,
 * computes a feed, writes it into a new script object and hands that over. The template kind in
 * the record picks the clip set, so CopyTemplateKind has to run first for a new entity. Pauses and
 * strikes are stored by entity id and used up by later calls. The results of the depot and class
 * checks are shared by all copies until ForgetAnimLayerChecks.
 */
#include "plugin/sync/copydrive/animation_layer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/engine/class_type.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/resource_depot.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/type_system.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/avatars/mode.h"
#include "plugin/sync/common/diagnostic_table.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/common/posted_call.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/copydrive/diagnostics.h"

namespace Vantorel {
namespace {

constexpr const char* kLayerClass = "VantorelAnimLayer";
constexpr const char* kFeatureName = "vantorelLayer";
constexpr const char* kLayerMale = "vantorelrp\\avatar\\look_layer_ma.ent";
constexpr const char* kLayerFemale = "vantorelrp\\avatar\\look_layer_wa.ent";
constexpr const char* kItpMale = "vantorelrp\\avatar\\look_itp_ma.ent";
constexpr const char* kItpFemale = "vantorelrp\\avatar\\look_itp_wa.ent";
constexpr const char* kLayerGraph = "vantorelrp\\avatar\\humanoid_layer.animgraph";
constexpr float kLongestPause = 10;  // s
constexpr float kSummaryEvery = 2;   // s
constexpr uint32_t kFlushRows = 240;
constexpr const char* kTableName = "vantorel_animlayer.csv";
// Fifty columns in the order of WriteRow's format and arguments; a new column needs the same place
// in all three.
constexpr const char* kTableHeader =
    "clock,id,speed,leg_speed,slip,natural,rate,period,phase,angle,tier,tier_low,tier_share,dir_low,dir_high,"
    "dir_share,weight,lower,full,air_stage,air_clip,land_clip,air_time,land_time,air_mix,air_weight,in_air,armed,"
    "busy,lower_off,paused,active,pelvis,kind,body_x,body_y,body_z,left_x,left_y,left_z,left_ok,right_x,right_y,"
    "right_z,right_ok,look_angle,edge_mode,edge_clip,edge_time,edge_weight\n";

// Made once per process, at first use.
struct Checks {
    // Empty means not checked yet, false means checked and refused. Keeping the refusal makes each
    // warning appear once instead of at every query.
    std::optional<bool> layerTemplates, itpTemplates, layout;
    // Byte places of the feed's fields in the feature class, complete only when layout is true.
    std::array<uint32_t, kLayerFields> offsets{};
    std::atomic<Engine::Class*> layerClass{nullptr};
    DiagnosticTable table;
    // Keeps a table that could not be opened from being tried again at every row.
    bool tableFailed = false;
    uint32_t rowsSinceFlush = 0;
};

Checks& TheChecks() {
    static Checks checks;
    return checks;
}

float Knob(const char* key, double fallback, double low, double high) {
    return static_cast<float>(std::clamp(GetOption(key, fallback), low, high));
}

// On unless the option is set to 0.5 or less.
bool Switch(const char* key) { return GetOption(key, 1) > 0.5; }

bool InDepot(const char* path) { return Engine::ResourceDepot::Get().Exists(Engine::ResourcePathHash(path)); }

// Needs both body templates, the graph and the script class. The warning names the class only when
// the files are all there, so missing files are reported first.
bool CheckLayerTemplates() {
    bool files = InDepot(kLayerMale) && InDepot(kLayerFemale) && InDepot(kLayerGraph);
    bool type = Engine::TypeSystem::Get().GetClass(Engine::CName(kLayerClass)) != nullptr;
    if (files && type) {
        Log::Info("[animlayer] copies are spawned from the layer templates");
        return true;
    }
    Log::Warning("[animlayer] anim_layer=1, but %s: copies keep the stock graph",
                 files ? "the feature class is not in the scripts" : "the archive has no layer templates or graph");
    return false;
}

bool CheckItpTemplates() {
    if (InDepot(kItpMale) && InDepot(kItpFemale)) {
        Log::Info("[animlayer] copies are spawned from the ITP templates");
        return true;
    }
    Log::Warning("[animlayer] anim_layer_itp=1, but the archive has no ITP templates: copies keep the first person clips");
    return false;
}

// The class must hold every field of the feed as a Float; their places are kept.
bool CheckLayout(Checks& checks) {
    // The class found is kept in layerClass, from which MakeLayerFeature later creates its
    // instances.
    Engine::Class* type = LookUpClassOnce(checks.layerClass, kLayerClass);
    if (!type) {
        Log::Warning("[animlayer] class %s is not in RTTI, the layer stays off", kLayerClass);
        return false;
    }
    int found = 0;
    for (size_t i = 0; i < kLayerFields; ++i) {
        const Engine::Property* field = type->FindProperty(kLayerFieldNames[i]);
        // MakeLayerFeature copies raw floats to these offsets, so a field of another type would be
        // overwritten with the wrong bytes. The loop goes on after a bad field so that the log
        // names each of them.
        if (!field || !field->type || field->type->Name() != "Float") {
            Log::Warning("[animlayer] field %s of %s is missing or not a Float", kLayerFieldNames[i], kLayerClass);
            continue;
        }
        checks.offsets[i] = field->offset;
        ++found;
    }
    bool ready = found == kLayerFields;
    Log::Info("[animlayer] feature %s: %d of %d fields, %s", kLayerClass, found, kLayerFields,
              ready ? "ready" : "the layer stays off");
    return ready;
}

void Apply(const Engine::Handle<Engine::IScriptable>& entity, const Engine::Handle<Engine::IScriptable>& feature) {
    NetworkGameSystem* system = GetNetworkGameSystemInstance();
    if (!system) return;
    Engine::Handle<Engine::IScriptable> copy = entity;
    Engine::Handle<Engine::IScriptable> value = feature;
    Engine::CName name = Engine::NamePool::Add(kFeatureName);
    CallScriptMethodWith(system, "ApplyRemoteFeature", nullptr, copy, name, value);
}

unsigned long long Id(uint64_t id) { return static_cast<unsigned long long>(id); }

// Counts the pause down by the frame's time. The call on which it runs out is no longer paused:
// 0.05 s at 0.02 s a frame pauses two calls (0.03 and 0.01 left), and the third erases the entry.
void ConsumePause(NetworkGameSystem& system, uint64_t entityId, AnimLayerInput& input) {
    auto pause = system.layerPause.find(Engine::EntityID{entityId});
    if (pause == system.layerPause.end()) return;
    pause->second -= input.dt;
    if (pause->second <= 0) {
        system.layerPause.erase(pause);
        return;
    }
    input.paused = true;
}

// The foot as the scripts find it; w above 0.5 when valid.
Engine::Vector4 Foot(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& entity, bool left) {
    // W starts at 0, so a call that writes nothing back counts as an invalid foot.
    Engine::Vector4 foot{0, 0, 0, 0};
    Engine::ScriptArgument result = Engine::Arg(foot);
    Engine::Handle<Engine::IScriptable> copy = entity;
    CallScriptMethodWith(&system, "CopyFoot", &result, copy, left);
    return foot;
}

// Appends one row and flushes after every 240, a count that all copies share. Rows short of that
// wait for FlushAnimLayerDiagnostics.
void WriteRow(Checks& checks, double clock, uint64_t key, const RemotePlayerRecord& r, const AnimLayerInput& in,
              const AnimLayerFeed& f, Engine::Vector4 body, Engine::Vector4 left, Engine::Vector4 right,
              float lookAngle) {
    const AnimLayerState& s = r.layer.state;
    char row[1024];
    std::snprintf(row, sizeof row,
                  "%.3f,%llu,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.1f,%.3f,%d,%.3f,%d,%d,%.3f,%.3f,%.3f,%.3f,%d,%d,%d,"
                  "%.3f,%.3f,%.3f,%.3f,%d,%d,%d,%d,%d,%d,%.1f,%d,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%d,%.4f,%.4f,%.4f,%d,"
                  "%.1f,%d,%d,%.3f,%.3f\n",
                  clock, Id(key), in.speed, f.legSpeed, f.slip, f.natural, f.rate, f.period, s.phase, s.dir, s.tier,
                  f.tierLow, f.tierShare, f.dirLow, f.dirHigh, f.dirShare, s.weight, f.lowerWeight, f.fullWeight,
                  s.airStage, s.airClip, s.landClip, s.airTime, s.landTime, s.airMix, s.airWeight, in.inAir ? 1 : 0,
                  in.armed ? 1 : 0, in.busy ? 1 : 0, in.lowerOff ? 1 : 0, in.paused ? 1 : 0, in.active ? 1 : 0,
                  f.pelvis, r.layer.templateKind, body.X, body.Y, body.Z, left.X, left.Y, left.Z, left.W > 0.5f ? 1 : 0,
                  right.X, right.Y, right.Z, right.W > 0.5f ? 1 : 0, lookAngle, s.edgeMode, s.edgeClip, s.edgeTime,
                  s.edgeWeight);
    checks.table.Append(row);
    if (++checks.rowsSinceFlush < kFlushRows) return;
    checks.rowsSinceFlush = 0;
    checks.table.Flush();
}

const char* TierName(int32_t tier) {
    static constexpr const char* kNames[] = {"idle", "walk", "jog", "sprint"};
    // Summarise also asks for tierLow + 1, which may lie past the last name; the clamp then gives
    // "sprint" again.
    return kNames[std::clamp(tier, 0, 3)];
}

// Gathers slip and speed for one copy and logs them about every 2 s, then starts over. The means
// are per frame, not weighted by time.
void Summarise(uint64_t key, CopyLayerFields& l, const AnimLayerInput& in, const AnimLayerFeed& f) {
    // Without the sign, slips both ways do not cancel: 0.2 and -0.2 give a mean of 0.2, not 0.
    float slip = std::fabs(f.slip);
    ++l.frames;
    l.slipSum += slip;
    l.speedSum += in.speed;
    l.slipPeak = std::max(l.slipPeak, slip);
    l.summaryTimer -= in.dt;
    if (l.summaryTimer > 0) return;
    l.summaryTimer = kSummaryEvery;
    float frames = static_cast<float>(std::max(1u, l.frames));
    const AnimLayerState& s = l.state;
    // The direction indices count steps of 45 degrees, so dirLow 2 is printed as 90.
    Log::Info(
        "[animlayer] %llu: body %.2f m/s, legs %.2f m/s (rate %.2f, natural %.2f), slip mean %.2f peak %.2f of mean "
        "speed %.2f; %s>%s %.2f, dir %d>%d %.2f; weight lower %.2f full %.2f; air stage %d clip %d>%d weight %.2f",
        Id(key), in.speed, f.legSpeed, f.rate, f.natural, l.slipSum / frames, l.slipPeak, l.speedSum / frames,
        TierName(f.tierLow), TierName(f.tierLow + 1), f.tierShare, f.dirLow * 45, f.dirHigh * 45, f.dirShare,
        f.lowerWeight, f.fullWeight, s.airStage, s.airClip, s.landClip, s.airWeight);
    l.frames = 0;
    l.slipSum = l.speedSum = l.slipPeak = 0;
}

}  // namespace

// Reads every tuning value from the options, each held to its range. The lower rate ends at 1 and
// the upper begins there, so rateMin can't exceed rateMax.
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

// The option is looked at on every call, but the depot and the class only on the first one with
// the option on; that answer is kept.
bool LayerTemplatesReady() {
    if (!Options().anim_layer) return false;
    Checks& checks = TheChecks();
    if (!checks.layerTemplates) checks.layerTemplates = CheckLayerTemplates();
    return *checks.layerTemplates;
}

// Builds on the layer templates: without them this is false, whatever the archive holds of the ITP
// ones.
bool ItpTemplatesReady() {
    if (!LayerTemplatesReady() || GetOption("anim_layer_itp", 1) < 0.5) return false;
    Checks& checks = TheChecks();
    if (!checks.itpTemplates) checks.itpTemplates = CheckItpTemplates();
    return *checks.itpTemplates;
}

// Tells from the entity's template path which of the four templates it was spawned from: 1 male, 2
// female, 3 ITP male, 4 ITP female, and 0 for any other entity or none.
int32_t TemplateKindOf(const Engine::IScriptable* entity) {
    // The order sets the kind: a path found at index 2 gives 3. Reordering would change what the
    // clip set choice and the log say.
    static const std::array<uint64_t, 4> kKinds = {
        Engine::ResourcePathHash(kLayerMale), Engine::ResourcePathHash(kLayerFemale),
        Engine::ResourcePathHash(kItpMale), Engine::ResourcePathHash(kItpFemale)};
    if (!entity) return 0;
    Engine::Class* type = const_cast<Engine::IScriptable*>(entity)->GetType();
    const Engine::Property* field = type ? type->FindProperty("templatePath") : nullptr;
    // The path is copied below as eight raw bytes, which is right only for this property type.
    if (!field || !field->type || field->type->Name() != "raRef:CResource") return 0;
    uint64_t path = 0;
    std::memcpy(&path, reinterpret_cast<const uint8_t*>(entity) + field->offset, sizeof path);
    auto found = std::find(kKinds.begin(), kKinds.end(), path);
    return path == 0 || found == kKinds.end() ? 0 : static_cast<int32_t>(found - kKinds.begin()) + 1;
}

// Looks at the template only when the entity id differs from the last one. A new entity starts
// with a fresh layer state and counts as off, so ApplyLayer logs its first feature again.
int32_t CopyTemplateKind(RemotePlayerRecord& record, const Engine::IScriptable* entity, uint64_t entityId) {
    CopyLayerFields& l = record.layer;
    if (entityId == l.kindEntity) return l.templateKind;
    l.kindEntity = entityId;
    l.templateKind = TemplateKindOf(entity);
    l.state = {};
    l.on = l.logged = false;
    return l.templateKind;
}

// Null when called off the game thread, when the class does not fit the feed, or when no instance
// can be made; callers then send nothing.
Engine::Handle<Engine::IScriptable> MakeLayerFeature(const AnimLayerFeed& feed) {
    if (!CheckGameThread("AnimLayerFeed::Make")) return {};
    Checks& checks = TheChecks();
    if (!checks.layout) checks.layout = CheckLayout(checks);
    Engine::Class* type = checks.layerClass.load();
    if (!*checks.layout || !type) return {};
    Engine::Handle<Engine::IScriptable> feature(type->CreateInstance());
    if (!feature) return {};
    std::array<float, kLayerFields> values = LayerFieldValues(feed);
    auto* bytes = reinterpret_cast<uint8_t*>(feature.Get());
    for (size_t i = 0; i < kLayerFields; ++i) {
        // A NaN or an infinity goes to the graph as 0.
        float value = std::isfinite(values[i]) ? values[i] : 0;
        std::memcpy(bytes + checks.offsets[i], &value, sizeof value);
    }
    return feature;
}

// Input is taken by value, so the pause set here does not reach the caller's own copy.
AnimLayerFeed ApplyLayer(NetworkGameSystem& system, uint64_t key, RemotePlayerRecord& record,
                         const Engine::Handle<Engine::IScriptable>& entity, uint64_t entityId, AnimLayerInput input) {
    ConsumePause(system, entityId, input);
    CopyLayerFields& l = record.layer;
    AnimLayerFeed feed =
        ComputeLayerFeed(l.state, input, LayerClipSetOf(l.templateKind), SyncOf(system).copies.layerTuning);
    // The first inactive feed after an active one is still sent, or the graph would hold the last
    // active values. Once l.on is false, further inactive feeds are skipped.
    if (!feed.active && !l.on) return feed;
    Engine::Handle<Engine::IScriptable> feature = MakeLayerFeature(feed);
    if (feature) {
        Apply(entity, feature);
        if (!l.logged) {
            l.logged = true;
            Log::Info("[animlayer] %llu: layer on, %s %s clips, entity %llu", Id(key),
                      IsFemaleKind(l.templateKind) ? "female" : "male", IsItpKind(l.templateKind) ? "ITP" : "first person",
                      Id(entityId));
        }
    }
    l.on = feed.active;
    return feed;
}

// Adds a traversal and a pending strike to the input, so it has to run before ApplyLayer uses that
// input. Fields without a clip keep what the caller set.
void AddStrikeAndTraversal(NetworkGameSystem& system, uint64_t entityId, int32_t templateKind,
                           const TraversalStep& t, float dt, AnimLayerInput& in) {
    // A traversal that has ended is passed on as long as its weight is above 0, which lets it fade
    // out.
    if (t.active || t.weight > 0) {
        in.travClip = static_cast<float>(t.clip);
        in.travStage = static_cast<float>(t.phase);
        in.travTime = t.phaseTime;
        in.travWeight = t.weight;
    }
    auto& strikes = SyncOf(system).layerStrikes;
    auto strike = strikes.find(entityId);
    if (strike == strikes.end()) return;
    // A reference into the map, so the advanced time and weight are kept for the next call. When
    // the clip is over, the entry goes and the strike fields stay untouched.
    OneShotClip& window = strike->second;
    if (!AdvanceOneShotClip(window, LayerClipSetOf(templateKind).strikes, dt)) {
        strikes.erase(strike);
        return;
    }
    in.strikeClip = static_cast<float>(window.index);
    in.strikeTime = window.time;
    in.strikeWeight = window.weight;
}

// Sends a default feed to a copy whose layer was on and whose entity is still attached. The state
// is reset in either case, so a later start does not carry on from old phases or weights.
void LayerOff(RemotePlayerRecord& record, const Engine::Handle<Engine::IScriptable>& entity) {
    CopyLayerFields& l = record.layer;
    if (l.on && entity && IsAttachedWithTransform(entity.Get())) {
        if (Engine::Handle<Engine::IScriptable> empty = MakeLayerFeature(AnimLayerFeed{})) Apply(entity, empty);
    }
    l.on = false;
    l.state = {};
}

// Writes a table row for any copy while anim_layer_diag is on. The log summary comes only for
// copies spawned from one of the four templates, with the layer enabled.
void WriteAnimLayerDiag(NetworkGameSystem& system, uint64_t key, RemotePlayerRecord& record,
                        const Engine::Handle<Engine::IScriptable>& entity, const AnimLayerInput& input,
                        const AnimLayerFeed& feed, Engine::Vector4 body, float lookAngle) {
    if (!Options().anim_layer_diag) return;
    Engine::Vector4 left = Foot(system, entity, true), right = Foot(system, entity, false);
    Checks& checks = TheChecks();
    // Opened at the first row. After a failure the rows are dropped, while the summary below still
    // runs.
    if (!checks.table.IsOpen() && !checks.tableFailed) {
        checks.tableFailed = !checks.table.Open(CopyDriveTableFolder(), kTableName, kTableHeader);
    }
    if (checks.table.IsOpen()) {
        WriteRow(checks, system.sessionTime, key, record, input, feed, body, left, right, lookAngle);
    }
    if (record.layer.templateKind != 0 && Options().anim_layer) Summarise(key, record.layer, input, feed);
}

// Writes out rows below the 240 mark and restarts the count; without an open table there is
// nothing to do.
void FlushAnimLayerDiagnostics() {
    Checks& checks = TheChecks();
    if (!checks.table.IsOpen()) return;
    checks.table.Flush();
    checks.rowsSinceFlush = 0;
}

void LayerPause(NetworkGameSystem& system, Engine::EntityID entity, float seconds) {
    if (!Options().anim_layer || entity.hash == 0) return;
    // Off the game thread the call is posted and runs again there from the top, because layerPause
    // is changed without a lock.
    if (PostedFromElsewhere(system, [entity, seconds](NetworkGameSystem& s) { LayerPause(s, entity, seconds); })) return;
    // Replaces what was left of an earlier pause, even by a shorter one. 30 s becomes 10; a
    // negative or non-finite value becomes 0, which ConsumePause erases without pausing.
    system.layerPause[entity] = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kLongestPause) : 0;
}

// True means that the layer takes the strike. It needs both options, the avatar mode "look", both
// template sets, a weapon from 0 to 2, an index from 0 to 6 and an entity id.
bool LayerStrike(NetworkGameSystem& system, Engine::EntityID entity, int32_t weapon, int32_t index) {
    if (!Options().anim_layer || GetOption("anim_layer_strike", 0) < 0.5 || CachedAvatarMode() != "look") return false;
    if (!LayerTemplatesReady() || !ItpTemplatesReady()) return false;
    if (weapon < 0 || weapon > 2 || index < 0 || index > 6 || entity.hash == 0) return false;
    // Seven clips per weapon in one number, 0 to 20: weapon 1 with index 3 gives 10.
    int32_t code = weapon * 7 + index;
    auto store = [entity, code](NetworkGameSystem& s) {
        // Makes the entry or takes over a running one. A second strike restarts the time at 0 and
        // leaves the weight as it was.
        OneShotClip& window = SyncOf(s).layerStrikes[entity.hash];
        window.index = code;
        window.time = 0;
    };
    // The strike is only queued at this point; AddStrikeAndTraversal sees it once the posted call
    // has run.
    if (PostedFromElsewhere(system, store)) return true;
    store(system);
    return true;
}

// Empties the kept answers so that the next query checks the depot and the class anew. The table
// is closed and its failure forgotten, so the next diagnostic row may open it in another folder.
void ForgetAnimLayerChecks() {
    Checks& checks = TheChecks();
    checks.layerTemplates.reset();
    checks.itpTemplates.reset();
    checks.layout.reset();
    checks.layerClass.store(nullptr);
    checks.table.Close();
    checks.tableFailed = false;
    checks.rowsSinceFlush = 0;
}

}  // namespace Vantorel
