/*
 * Keeps two independent sets, one of entity and effect record and one of entity and tag, and
 * answers from them to scripts and host. Scripts change the first by applying and removing
 * effects; the second changes only through SetStatusEffectTag, so applying an effect never turns
 * on a tag. The host functions look up the current instance's system on every call.
 */
#include "platform/engine/status_effects.h"

#include <set>
#include <utility>

#include "platform/engine/game_system_kit.h"

namespace Engine {
namespace {

class StatusEffectSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<StatusEffectSystem>(); }
    std::set<std::pair<uint64_t, uint64_t>> effects;  // entity hash, record id
    std::set<std::pair<uint64_t, uint64_t>> tags;     // entity hash, tag hash
};

// Reads the whole argument list shared by Apply, Remove and Has, and closes it, so it must be
// called exactly once in each of them.
std::pair<uint64_t, uint64_t> ReadPair(StackFrame* frame) {
    EntityID entity{0};
    TweakDBID effect{0};
    frame->ReadArgument(&entity);
    frame->ReadArgument(&effect);
    frame->SkipEndOfArguments();
    return {entity.hash, effect.value};
}

// The cast is unchecked: it holds because the handlers are registered as members of this class
// only.
StatusEffectSystem& SystemOf(IScriptable* context) { return *static_cast<StatusEffectSystem*>(context); }

// Effects do not stack. Applying one twice leaves a single entry, so one Remove takes it off.
void Apply(IScriptable* context, StackFrame* frame, void*, IType*) { SystemOf(context).effects.insert(ReadPair(frame)); }

// Removing an effect that is not on does nothing.
void Remove(IScriptable* context, StackFrame* frame, void*, IType*) { SystemOf(context).effects.erase(ReadPair(frame)); }

void Has(IScriptable* context, StackFrame* frame, void* result, IType*) {
    // The pair is read before the result pointer is looked at, so the arguments are consumed
    // either way.
    bool on = SystemOf(context).effects.contains(ReadPair(frame));
    if (result) *static_cast<bool*>(result) = on;
}

// Does its own reading because the second argument is a CName here, not a record id.
void HasWithTag(IScriptable* context, StackFrame* frame, void* result, IType*) {
    EntityID entity{0};
    CName tag;
    frame->ReadArgument(&entity);
    frame->ReadArgument(&tag);
    frame->SkipEndOfArguments();
    bool on = SystemOf(context).tags.contains({entity.hash, tag.hash});
    if (result) *static_cast<bool*>(result) = on;
}

}  // namespace

bool HasStatusEffect(EntityID entity, TweakDBID effect) {
    auto* system = CurrentSystem<StatusEffectSystem>();
    return system && system->effects.contains({entity.hash, effect.value});
}

bool HasStatusEffectWithTag(EntityID entity, CName tag) {
    auto* system = CurrentSystem<StatusEffectSystem>();
    return system && system->tags.contains({entity.hash, tag.hash});
}

// Tags are not counted: after several calls with on, a single call with off clears the tag.
void SetStatusEffectTag(EntityID entity, CName tag, bool on) {
    auto* system = CurrentSystem<StatusEffectSystem>();
    if (!system) return;
    if (on) system->tags.insert({entity.hash, tag.hash});
    else system->tags.erase({entity.hash, tag.hash});
}

void RegisterStatusEffectTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<StatusEffectSystem>(types, "gameStatusEffectSystem", "StatusEffectSystem",
                                                           "GetStatusEffectSystem", "handle:gameStatusEffectSystem");
    // The type lists must match what the handlers read, in the same order.
    AddNativeFunction(FunctionKind::Member, system, "ApplyStatusEffect", &Apply, {"entEntityID", "TweakDBID"}, "");
    AddNativeFunction(FunctionKind::Member, system, "RemoveStatusEffect", &Remove, {"entEntityID", "TweakDBID"}, "");
    AddNativeFunction(FunctionKind::Member, system, "HasStatusEffect", &Has, {"entEntityID", "TweakDBID"}, "Bool");
    AddNativeFunction(FunctionKind::Member, system, "ObjectHasStatusEffectWithTag", &HasWithTag, {"entEntityID", "CName"}, "Bool");
}

void CreateStatusEffectSystem(GameInstance& instance) { AddGameSystem<StatusEffectSystem>(instance); }

}  // namespace Engine
