// The scripts' methods for remote copies and the local player. The stand-in game's versions do
// what the plug-in relies on, in the simplest way: copies are spawned through the dynamic entity
// system from the record the avatar mode calls for, AI commands walk them, teleports place them,
// and the local player's flags, aim and seat are what the host last set. Every call is recorded.
#include <cmath>
#include <cstring>

#include "platform/engine/ai_commands.h"
#include "platform/engine/animation_features.h"
#include "platform/engine/animation_worker.h"
#include "platform/engine/game_world.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "tools/gamehost/argument_text.h"
#include "tools/gamehost/game_scripts.h"

namespace GameHost {
namespace {

using Engine::Handle;
using Engine::IScriptable;
namespace Text = ArgumentText;

constexpr float kLongestMove = 12;     // m
constexpr float kShortestStroll = 0.6f;  // m, for a move of class 0

Handle<IScriptable>& HandleArg(void* argument) { return *static_cast<Handle<IScriptable>*>(argument); }

// The cast checks nothing, so T has to be the C++ type behind the parameter type that WorldMethods
// lists for that position, such as int32_t for "Int32".
template <class T>
T& Arg(void* argument) {
    return *static_cast<T*>(argument);
}

// An empty handle and a handle to something that is no entity both come back as an empty handle,
// so callers need a single test.
Handle<Engine::Entity> EntityArg(void* argument) {
    auto* entity = dynamic_cast<Engine::Entity*>(HandleArg(argument).Get());
    return entity ? Handle<Engine::Entity>(entity) : Handle<Engine::Entity>();
}

// A native of the network game system, called by name as the scripts call it.
template <class Result>
Result Ask(IScriptable* system, const char* native, Result fallback) {
    // The answer starts as the fallback, so that is what the caller gets if the call writes no
    // result.
    Result answer = fallback;
    Engine::ScriptArgument result = Engine::Arg(answer);
    Engine::CallMethod(&Engine::ExecuteFunction, system, native, &result, {});
    return answer;
}

// The record of the look template for a look body ("L:1:" and the rest; "L:1:f" is female).
Engine::TweakDBID LookRecord(IScriptable* system, const std::string& body) {
    // Any body that does not start with "L:1:f" counts as male.
    std::string sex = body.starts_with("L:1:f") ? "Female" : "Male";
    // Asked first, so this record wins when both natives answer true.
    if (Ask(system, "AnimLayerItp", false)) return Engine::TweakDBIdOf("Character.VantorelItp" + sex);
    if (Ask(system, "AnimLayerOn", false)) return Engine::TweakDBIdOf("Character.VantorelLayer" + sex);
    return Engine::TweakDBIdOf("Character.VantorelLook" + sex);
}

// Writes the feature argument of ApplyRemoteFeature as text. An empty handle reads "none", a
// feature of another class just "feature", and an exploration feature lists its values separated
// by commas.
std::string FeatureText(void* argument) {
    auto* exploration = dynamic_cast<Engine::NPCExplorationFeature*>(HandleArg(argument).Get());
    if (!exploration) return HandleArg(argument) ? "feature" : "none";
    return "exploration " + std::to_string(exploration->explorationType) + "," + std::to_string(exploration->state) +
           "," + std::to_string(exploration->third) + "," + std::to_string(exploration->flag) + "," +
           Text::Number(exploration->phaseTime);
}

// The layer graph's feature, as the bundle's scripts declare it: its Float fields in the graph's
// order. A class the scripts loaded first stays.
void DefineLayerFeature() {
    // SetFields receives the names in this order, so moving one changes the order in which the
    // class declares its fields.
    static constexpr const char* kFields[] = {
        "tier0",    "dir0",     "time0",    "tier1",      "dir1",        "time1",      "tier2",      "dir2",
        "time2",    "tier3",    "dir3",     "time3",      "dirMixA",     "dirMixB",    "tierMix",    "airClip0",
        "airTime0", "airClip1", "airTime1", "airMix",     "airWeight",   "lowerWeight", "fullWeight", "travClip",
        "travStage", "travTime", "travWeight", "edgeClip", "edgeTime",   "edgeWeight", "strikeClip", "strikeTime",
        "strikeWeight"};
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    // This also makes a second call harmless, which matters because WorldMethods calls here each
    // time it builds its table.
    if (types.GetClass(Engine::CName("VantorelAnimLayer"))) return;
    auto* layer = dynamic_cast<Engine::ScriptClass*>(
        Engine::DefineScriptClass("VantorelAnimLayer", types.GetClass(Engine::CName("animAnimFeature"))));
    if (!layer) return;
    std::vector<std::pair<std::string, Engine::IType*>> fields;
    for (const char* name : kFields) fields.emplace_back(name, types.GetType("Float"));
    layer->SetFields(fields);
}

// Both feet stand where the copy stands.
void CopyFoot(IScriptable*, void* const* args, void* result) {
    Handle<Engine::Entity> entity = EntityArg(args[0]);
    // Without an entity the answer is the zero vector. The result pointer is tested before the
    // write here and in the other methods, so a call may come without a place for its result.
    if (result) *static_cast<Engine::Vector4*>(result) = entity ? entity->WorldPosition() : Engine::Vector4{0, 0, 0, 0};
}

// Classes 0 and 1, and negative ones, walk; 2 runs; 3 and above sprint.
Engine::MoveType MoveTypeOf(int32_t moveClass) {
    if (moveClass >= 3) return Engine::MoveType::Sprint;
    if (moveClass == 2) return Engine::MoveType::Run;
    return Engine::MoveType::Walk;
}

// Returns the started move command, or an empty handle when no move starts: the argument is no
// puppet, the puppet is dead, or the distance is declined. The Float in args[2] is not read.
void MoveRemotePuppet(IScriptable*, void* const* args, void* result) {
    Handle<Engine::Entity> entity = EntityArg(args[0]);
    auto* puppet = dynamic_cast<Engine::Puppet*>(entity.Get());
    const Engine::Vector4& target = Arg<Engine::Vector4>(args[1]);
    int32_t moveClass = Arg<int32_t>(args[3]);
    Handle<IScriptable> command;
    if (puppet && !puppet->dead) {
        Engine::Vector4 at = puppet->WorldPosition();
        float distance = std::hypot(target.X - at.X, target.Y - at.Y, target.Z - at.Z);
        // The distance includes height. A target 12 m away is still accepted and one at 12.5 m is
        // declined. At 0.5 m a move of class 0 is declined, while class 1 still walks there.
        bool declined = distance > kLongestMove || (moveClass == 0 && distance < kShortestStroll);
        if (!declined) command = Engine::StartMoveCommand(entity, target, MoveTypeOf(moveClass));
    }
    if (result) *static_cast<Handle<IScriptable>*>(result) = command;
}

void TeleportPuppet(IScriptable*, void* const* args, void* result) {
    Handle<Engine::Entity> puppet = EntityArg(args[0]);
    Handle<IScriptable> command;
    // Takes any entity, dead puppets included, and has no distance limit, unlike MoveRemotePuppet.
    if (puppet) command = Engine::TeleportCommand(puppet, Arg<Engine::Vector4>(args[1]), Arg<float>(args[2]));
    if (result) *static_cast<Handle<IScriptable>*>(result) = command;
}

// Equips nothing: the answer only says whether the copy exists and is attached, and the item
// arguments are not read.
void ApplyRemoteEquip(IScriptable*, void* const* args, void* result) {
    Handle<Engine::Entity> copy = EntityArg(args[0]);
    if (result) *static_cast<bool*>(result) = copy && copy->IsAttached();
}

// The copy's animation controller takes the feature, as the bundle's script hands it over.
void ApplyRemoteFeature(IScriptable*, void* const* args, void*) {
    Handle<Engine::Entity> entity = EntityArg(args[0]);
    if (entity) Engine::ApplyFeature(*entity.Get(), Arg<Engine::CName>(args[1]), HandleArg(args[2]));
}

void LocalVehicleRpm(IScriptable*, void* const* args, void* result) {
    auto* car = dynamic_cast<Engine::VehicleObject*>(HandleArg(args[0]).Get());
    // Anything that is not a vehicle, an empty handle included, reads as 0 rpm.
    if (result) *static_cast<float*>(result) = car ? car->rpm : 0;
}

}  // namespace

// Builds the table of methods with their bodies. The lambdas capture this object, so it has to
// outlive the returned table. Methods that need no state of the object are plain functions above.
std::vector<GameScripts::Method> GameScripts::WorldMethods() {
    // Spawns a remote copy and returns its entity id, or id 0 when the spawn fails. The script
    // passes two candidate records, args[1] and args[2]; which one is used, if either, depends on
    // the avatar mode and on what avatars_ holds for this network id.
    auto spawn = [this](IScriptable* self, void* const* args, void* result) {
        const std::string& networkId = Arg<Engine::String>(args[0]);
        Engine::TweakDBID record = Arg<Engine::TweakDBID>(args[1]);
        std::string mode = Ask<Engine::String>(self, "AvatarMode", "");
        std::string body = ProfileBody(networkId);
        Engine::CName appearance;
        // An avatar from avatars_ overrides both script records: a non-empty look body leads to a
        // look template record, otherwise the avatar's own record is used. Without an avatar, the
        // modes "look" and "parts" take args[2] and other modes keep args[1]. The appearance stays
        // empty unless an avatar sets it.
        if (auto avatar = avatars_.SpawnFor(self, mode, networkId, ProfileSex(networkId), body)) {
            record = avatar->lookBody.empty() ? avatar->record : LookRecord(self, avatar->lookBody);
            appearance = avatar->appearance;
        } else if (mode == "look" || mode == "parts") {
            record = Arg<Engine::TweakDBID>(args[2]);
        }
        Handle<Engine::Entity> copy = Engine::SpawnFromRecord(record, Arg<Engine::Vector4>(args[3]),
                                                              Arg<Engine::Quaternion>(args[4]), networkId, appearance);
        // Only a copy that really spawned is registered, so avatars_ is not told of an id for a
        // failed spawn.
        if (copy) avatars_.Spawned(networkId, copy->entityId);
        if (result) *static_cast<Engine::EntityID*>(result) = copy ? copy->entityId : Engine::EntityID{0};
    };
    auto seat = [this](IScriptable*, void* const*, void* result) {
        if (result) *static_cast<Engine::EntityID*>(result) = Engine::EntityID{seat_.load()};
    };
    auto moveFlags = [this](IScriptable*, void* const*, void* result) {
        // Without a local player the flags read 0, whatever the host has set.
        if (result) *static_cast<int32_t*>(result) = Engine::LocalPlayer() ? moveFlags_.load() : 0;
    };
    auto crouching = [this](IScriptable*, void* const*, void* result) {
        // Bit 0 of the move flags is the crouch: flags 5 (binary 101) count as crouching, flags 4
        // do not.
        if (result) *static_cast<bool*>(result) = Engine::LocalPlayer() && (moveFlags_.load() & 1) != 0;
    };
    auto aim = [this](IScriptable*, void* const*, void* result) {
        // Pitch and yaw share one 64-bit value, so a single load yields a pair that was stored
        // together; two separate loads could mix an old pitch with a new yaw.
        uint64_t both = aim_.load();
        // Pitch sits in the upper half and yaw in the lower, each as the bits of a float.
        // 0x3F80000040000000 gives pitch 1.0 and yaw 2.0.
        auto pitch = static_cast<uint32_t>(both >> 32), yaw = static_cast<uint32_t>(both);
        Engine::Vector4 angles{0, 0, 0, 0};
        if (Engine::LocalPlayer()) {
            // The bits are copied rather than converted; a numeric cast would turn 0x3F800000 into
            // about a billion instead of 1.0.
            std::memcpy(&angles.X, &pitch, 4);
            std::memcpy(&angles.Y, &yaw, 4);
        }
        if (result) *static_cast<Engine::Vector4*>(result) = angles;
    };
    const std::string entity = "handle:entEntity";
    DefineLayerFeature();
    // Each entry holds the name, the parameter types, one text writer for each parameter, the
    // return type ("" for none) and the body. Types and writers have to stay in the same order and
    // number, and the types have to match what the body reads from args. An empty body {} marks a
    // method that has no behaviour of its own here.
    return {
        {"SpawnRemoteEntity", {"String", "TweakDBID", "TweakDBID", "Vector4", "Quaternion"},
         {&Text::Text, &Text::TweakDBId, &Text::TweakDBId, &Text::Vector4, &Text::Quaternion}, "entEntityID", spawn},
        {"OnRemoteSpawned", {"String", "entEntityID"}, {&Text::Text, &Text::EntityId}, "", {}},
        {"LocalSeatEntity", {}, {}, "entEntityID", seat},
        {"TeleportPuppet", {"handle:ScriptedPuppet", "Vector4", "Float"}, {&Text::Entity, &Text::Vector4, &Text::Float},
         "handle:AICommand", &TeleportPuppet},
        {"MoveRemotePuppet", {entity, "Vector4", "Float", "Int32"}, {&Text::Entity, &Text::Vector4, &Text::Float, &Text::Int},
         "handle:AICommand", &MoveRemotePuppet},
        {"GuardRemoteCopy", {entity, "Bool"}, {&Text::Entity, &Text::Bool}, "", {}},
        {"KeepRemoteDown", {entity}, {&Text::Entity}, "", {}},
        {"SetRemoteCrouch", {entity, "Bool"}, {&Text::Entity, &Text::Bool}, "", {}},
        {"SetRemoteStrafe", {entity, "Bool"}, {&Text::Entity, &Text::Bool}, "", {}},
        {"SetRemoteAim", {entity, "Float", "Float"}, {&Text::Entity, &Text::Float, &Text::Float}, "", {}},
        {"ApplyRemoteEquip", {entity, "TweakDBID", "TweakDBID", "Bool"},
         {&Text::Entity, &Text::TweakDBId, &Text::TweakDBId, &Text::Bool}, "Bool", &ApplyRemoteEquip},
        {"ApplyRemoteFeature", {entity, "CName", "handle:animAnimFeature"}, {&Text::Entity, &Text::Name, &FeatureText}, "",
         &ApplyRemoteFeature},
        {"CopyFoot", {entity, "Bool"}, {&Text::Entity, &Text::Bool}, "Vector4", &CopyFoot},
        {"DoubleArmed", {entity}, {&Text::Entity}, "Bool", {}},  // the stand-in's player holds no weapon
        {"LocalMoveFlags", {}, {}, "Int32", moveFlags},
        {"IsLocalCrouching", {}, {}, "Bool", crouching},
        {"LocalAim", {}, {}, "Vector4", aim},
        {"LocalVehicleRpm", {entity}, {&Text::Entity}, "Float", &LocalVehicleRpm},
    };
}

}  // namespace GameHost
