/*
 * Stores god modes as one ordered set of (entity, mode, source) tuples per game instance, so a
 * mode given twice by one source is one entry, while different sources count separately. Script
 * natives and host functions share Add and Has. Modes are kept as plain 32-bit integers and become
 * GodMode values only when the host lists them.
 */
#include "platform/engine/god_modes.h"

#include <set>
#include <tuple>

#include "platform/engine/enum_type.h"
#include "platform/engine/game_system_kit.h"

namespace Engine {
namespace {

class GodModeSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    // The order of the parts matters: Has and GodModesOf jump to their first entry with
    // lower_bound. ClearGodMode knows no mode and has to walk the whole set.
    std::set<std::tuple<uint64_t, int32_t, uint64_t>> modes;  // (entity, mode, source)
};

void Add(GodModeSystem& system, EntityID entity, int32_t mode, CName source) { system.modes.insert({entity.hash, mode, source.hash}); }

bool Has(const GodModeSystem& system, EntityID entity, int32_t mode) {
    // Zero is the smallest source hash, so this lands on the first grant of the mode or on
    // whatever sorts after it. With (5, 0, 9) and (5, 2, 3) stored, asking for mode 1 of entity 5
    // lands on (5, 2, 3), whose mode differs, so the answer is false.
    auto from = system.modes.lower_bound({entity.hash, mode, 0});
    return from != system.modes.end() && std::get<0>(*from) == entity.hash && std::get<1>(*from) == mode;
}

void AddGodModeNative(IScriptable* context, StackFrame* frame, void*, IType*) {
    EntityID entity{0};
    int32_t mode = 0;
    CName source;
    frame->ReadArgument(&entity);
    frame->ReadArgument(&mode);
    frame->ReadArgument(&source);
    frame->SkipEndOfArguments();
    Add(*static_cast<GodModeSystem*>(context), entity, mode, source);
}

void ClearGodMode(IScriptable* context, StackFrame* frame, void*, IType*) {
    EntityID entity{0};
    CName source;
    frame->ReadArgument(&entity);
    frame->ReadArgument(&source);
    frame->SkipEndOfArguments();
    // Grants from other sources stay, so HasGodMode can still be true for a mode that was just
    // cleared here.
    std::erase_if(static_cast<GodModeSystem*>(context)->modes, [&](const auto& given) {
        return std::get<0>(given) == entity.hash && std::get<2>(given) == source.hash;
    });
}

void HasGodModeNative(IScriptable* context, StackFrame* frame, void* result, IType*) {
    EntityID entity{0};
    int32_t mode = 0;
    frame->ReadArgument(&entity);
    frame->ReadArgument(&mode);
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = Has(*static_cast<GodModeSystem*>(context), entity, mode);
}

}  // namespace

Class* GodModeSystem::GetNativeType() { return SystemClass<GodModeSystem>(); }

void AddGodMode(EntityID entity, GodMode mode, CName source) {
    if (auto* system = CurrentSystem<GodModeSystem>()) Add(*system, entity, static_cast<int32_t>(mode), source);
}

bool HasGodMode(EntityID entity, GodMode mode) {
    auto* system = CurrentSystem<GodModeSystem>();
    return system && Has(*system, entity, static_cast<int32_t>(mode));
}

std::vector<GodModeGrant> GodModesOf(EntityID entity) {
    std::vector<GodModeGrant> grants;
    auto* system = CurrentSystem<GodModeSystem>();
    if (!system) return grants;
    // Mode 0 is the lowest GodMode, so the walk begins at the entity's first grant and ends where
    // the next entity's begin. A mode given by two sources yields two grants.
    for (auto given = system->modes.lower_bound({entity.hash, 0, 0}); given != system->modes.end() && std::get<0>(*given) == entity.hash;
         ++given) {
        grants.push_back({static_cast<GodMode>(std::get<1>(*given)), CName{std::get<2>(*given)}});
    }
    return grants;
}

void RegisterGodModeTypes(TypeSystem& types) {
    // An enumeration of 32-bit values; the scripts' declaration gives the names.
    types.RegisterType(NewTypeObject<EnumType>("gameGodModeType", uint8_t{4}), types.NextAsyncTypeId());
    Class* system = RegisterGameSystem<GodModeSystem>(types, "gameGodModeSystem", "GodModeSystem", "GetGodModeSystem",
                                                      "handle:gameGodModeSystem");
    AddNativeFunction(FunctionKind::Member, system, "AddGodMode", &AddGodModeNative, {"entEntityID", "gameGodModeType", "CName"}, "");
    AddNativeFunction(FunctionKind::Member, system, "ClearGodMode", &ClearGodMode, {"entEntityID", "CName"}, "");
    AddNativeFunction(FunctionKind::Member, system, "HasGodMode", &HasGodModeNative, {"entEntityID", "gameGodModeType"}, "Bool");
}

void CreateGodModeSystem(GameInstance& instance) { AddGameSystem<GodModeSystem>(instance); }

}  // namespace Engine
