/*
 * Drives the look and the assembly of remote avatars by calling script methods through the engine.
 * SpawnFor turns a mode and a body text into what to spawn, either a look to be copied on later or
 * a parts plan handed to the assembler. Spawned then ties the created entity to its look, and Tick
 * applies looks, waits until they are shown and asks for a respawn when a profile's body has
 * changed. State between these calls is kept by network id, so Spawned has an effect only after
 * SpawnFor has stored a look.
 */
#include "tools/gamehost/avatar_scripts.h"

#include <array>

#include "platform/engine/appearance.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"

namespace GameHost {
namespace {

using Engine::IScriptable;
using ScriptHandle = Engine::Handle<IScriptable>;

constexpr int kLookTries = 8;
// Both limits count ticks after the look was applied: a built look is shown from the second tick
// on, and one that never reports itself built is shown at the fortieth.
constexpr int kShownAfterBuilt = 2;
constexpr int kShownAnyway = 40;
constexpr const char* kAssemblerClass = "AvatarAssembler";  // the native name

// The script's answer is written through the result argument into the local variable, so a call
// that writes nothing returns the fallback. The values are parameters taken by copy and stay alive
// for the whole call.
template <class Result, class... Values>
Result Call(IScriptable* object, const char* method, Result fallback, Values... values) {
    Result answer = fallback;
    Engine::ScriptArgument result = Engine::Arg(answer);
    std::array<Engine::ScriptArgument, sizeof...(Values)> arguments{Engine::Arg(values)...};
    Engine::CallMethod(&Engine::ExecuteFunction, object, Engine::CName(method), &result, arguments);
    return answer;
}

void Log(IScriptable* system, std::string text) {
    Engine::ScriptArgument argument = Engine::Arg(text);
    Engine::CallMethod(&Engine::ExecuteFunction, system, Engine::CName("Log"), nullptr, {&argument, 1});
}

// The entries of a body the assembler takes, as they stand, joined by ",".
std::string PlanEntries(const std::string& body, int& count) {
    std::string plan;
    count = 0;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find(',', start);
        std::string entry = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The size test protects the access to the second character. As an example, "s:1,x:2,,g:3"
        // gives the plan "s:1,g:3" and a count of 2.
        if (entry.size() > 1 && entry[1] == ':' && std::string("sgma").find(entry[0]) != std::string::npos) {
            plan += (plan.empty() ? "" : ",") + entry;
            ++count;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return plan;
}

}  // namespace

void AvatarScripts::SetCustomization(const Engine::CustomizationDescription& description) {
    customization_ = description;
    // The description and the state are set together; LookBody tests only the state before it
    // reads the description.
    customizationState_ = Engine::MakeCustomizationState(description);
}

std::string AvatarScripts::LookBody(IScriptable* system, const std::string& body) {
    if (body.starts_with("L:1:")) return body;
    // A false answer, which is also the fallback, gives an empty body, and SpawnFor then spawns
    // nothing.
    if (!Call(system, "LookTest", false)) return {};
    if (!customizationState_) {
        Log(system, "look capture: no customization state");
        return {};
    }
    return Call<Engine::String>(system, "CaptureLook", {}, customizationState_, customization_->male);
}

// An id that already owns a slot gets the same one back. This needs a full pass first, since a
// single pass could give it an earlier free slot as well. An empty owner marks a free slot, so ids
// must not be empty.
std::optional<int> AvatarScripts::TakeSlot(const std::string& networkId) {
    for (size_t i = 0; i < slotOwners_.size(); ++i) {
        if (slotOwners_[i] == networkId) return static_cast<int>(i);
    }
    for (size_t i = 0; i < slotOwners_.size(); ++i) {
        if (!slotOwners_[i].empty()) continue;
        slotOwners_[i] = networkId;
        return static_cast<int>(i);
    }
    return std::nullopt;
}

// The first build registers the assembler for the engine's entity events.
void AvatarScripts::EnsureAssembler() {
    // If the scripts return no instance, the handle stays empty and the next build tries again.
    // Once it is set, this return keeps the callbacks from being registered twice.
    if (assembler_) return;
    Engine::ScriptArgument result = Engine::Arg(assembler_);
    Engine::CallStatic(&Engine::ExecuteFunction, Engine::CName(kAssemblerClass), Engine::CName("Instance"), &result, {});
    if (!assembler_) return;
    ScriptHandle assembler = assembler_;
    for (const char* name : {"Entity/Extract", "Entity/Assemble"}) {
        Engine::AddLifecycleCallback(Engine::NamePool::Add(name), [assembler](const ScriptHandle& event) {
            ScriptHandle argument = event;
            Engine::ScriptArgument given = Engine::Arg(argument);
            Engine::CallMethod(&Engine::ExecuteFunction, assembler.Get(), Engine::CName("OnAssemble"), nullptr, {&given, 1});
        });
    }
}

std::optional<AvatarScripts::Spawn> AvatarScripts::SpawnFor(IScriptable* system, const std::string& mode,
                                                             const std::string& networkId, const std::string& sex,
                                                             const std::string& body) {
    // Recorded before any early return, so Tick compares later profile bodies with this one even
    // when nothing is spawned.
    if (mode == "look" || mode == "parts") spawnedWith_[networkId] = body;
    if (mode == "look") {
        std::string look = LookBody(system, body);
        if (look.empty()) return std::nullopt;
        looks_[networkId] = {look};
        return Spawn{{0}, {}, look};
    }
    if (mode != "parts") return std::nullopt;
    int count = 0;
    std::string plan = PlanEntries(body, count);
    // Comes before TakeSlot so that a body without a usable entry does not use up a slot.
    if (count == 0) return std::nullopt;
    std::optional<int> slot = TakeSlot(networkId);
    if (!slot) {
        Log(system, "no free avatar slot for " + networkId);
        return std::nullopt;
    }
    // The callbacks and the plan have to be in place before the caller gets the spawn data and
    // creates the entity.
    EnsureAssembler();
    Engine::CName appearance = Engine::NamePool::Add("slot_" + std::to_string(*slot));
    Engine::String planText = plan;
    std::array<Engine::ScriptArgument, 2> arguments{Engine::Arg(appearance), Engine::Arg(planText)};
    Engine::CallStatic(&Engine::ExecuteFunction, Engine::CName(kAssemblerClass), Engine::CName("SetPlan"), nullptr, arguments);
    std::string gender = sex == "f" ? "Female" : "Male";
    Log(system, "avatar " + networkId + " slot " + std::to_string(*slot) + ", " + std::to_string(count) + " parts, gender " +
                    gender);
    return Spawn{Engine::TweakDBIdOf("Character.VantorelAvatar" + gender), appearance, {}};
}

void AvatarScripts::Spawned(const std::string& networkId, Engine::EntityID entity) {
    auto found = looks_.find(networkId);
    if (found != looks_.end()) found->second.entity = entity;
}

void AvatarScripts::TickLook(IScriptable* system, const std::string& networkId, LookCopy& copy) {
    Engine::Handle<Engine::Entity> entity = Engine::FindWorldEntity(copy.entity);
    // Until the entity exists and is attached, neither tries nor ticks are counted.
    if (!entity || !entity->IsAttached() || copy.shown) return;
    ScriptHandle target(entity);
    if (!copy.applied) {
        int32_t result = Call<int32_t>(system, "ApplyLook", -1, target, Engine::String(copy.body));
        ++copy.tries;
        // A result of 0 or less, including the fallback -1, is tried again on the next tick. The
        // eighth try counts as applied whatever it returned, which ends the retries.
        if (result <= 0 && copy.tries < kLookTries) return;
        copy.applied = true;
        Log(system, "look for " + networkId + ": result " + std::to_string(result) + " after " + std::to_string(copy.tries) +
                        " tries");
        return;
    }
    ++copy.shownTicks;
    bool built = Call(system, "LookBuilt", false, target);
    if (!(built && copy.shownTicks >= kShownAfterBuilt) && copy.shownTicks < kShownAnyway) return;
    copy.shown = true;
    Log(system, "look for " + networkId + ": shown after " + std::to_string(copy.shownTicks) + " ticks, built " +
                    (built ? "true" : "false"));
}

void AvatarScripts::Tick(IScriptable* system, const std::function<std::string(const std::string&)>& profileBody) {
    constexpr int kMostRespawns = 4;
    for (auto& [networkId, body] : spawnedWith_) {
        std::string current = profileBody(networkId);
        if (current == body || respawns_[networkId] >= kMostRespawns) continue;
        // This is a reference into the map, so the new body is remembered and the same change does
        // not ask for another respawn on the next tick.
        body = current;
        ++respawns_[networkId];
        // Dropped before the script call, so that a look stored during the call survives and the
        // loop below does not go on with the old copy.
        looks_.erase(networkId);
        Log(system, "respawn " + networkId + " with its own body");
        Engine::String id = networkId;
        Engine::ScriptArgument argument = Engine::Arg(id);
        Engine::CallMethod(&Engine::ExecuteFunction, system, Engine::CName("RespawnRemote"), nullptr, {&argument, 1});
    }
    for (auto& [networkId, copy] : looks_) TickLook(system, networkId, copy);
}

}  // namespace GameHost
