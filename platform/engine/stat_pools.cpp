/*
 * Stores one float for each (entity, pool) pair and serves it from both sides: scripts come in
 * through native functions that read their arguments off the stack frame, the host through two
 * functions that look the system up in the current game instance. RegisterStatPoolTypes has to run
 * before CreateStatPoolsSystem, because it sets the class pointer under which the system is filed
 * and found again. Both ways of setting a value drop NaN and clamp to 0 to 100, so the map holds
 * only percentages.
 */
#include "platform/engine/stat_pools.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/engine/enum_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_type.h"

namespace Engine {
namespace {

// Converts between points and per cent: at 100 the two are equal, so 40 points are 40 per cent.
// ValueOf and StatPoolPercent also return it as the percentage of a full pool, which holds only
// while it is 100.
constexpr float kMaximum = 100;

// The scripts' "StatsObjectID": the stats of one entity.
struct StatsObjectID {
    uint64_t entityHash;
};

class StatPoolsSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    std::map<std::pair<uint64_t, int32_t>, float> values;  // (entity, pool) -> value
};

// Null until RegisterStatPoolTypes has run; afterwards the key of this system in a game instance's
// systemMap.
Class* statPoolsClass = nullptr;

// Null without an instance or before registration. The cast relies on CreateStatPoolsSystem filing
// a StatPoolsSystem under this class. The pointer is borrowed, as the instance's own handles keep
// the system alive.
StatPoolsSystem* SystemOf(GameInstance* instance) {
    if (!instance || !statPoolsClass) return nullptr;
    return static_cast<StatPoolsSystem*>(instance->GetSystem(statPoolsClass).Get());
}

// Uses find and not the index operator, so that asking for a pool does not add an entry for it.
float ValueOf(const StatPoolsSystem& system, uint64_t entity, int32_t pool) {
    auto found = system.values.find({entity, pool});
    return found == system.values.end() ? kMaximum : found->second;
}

// The arguments must be read in the order of the type list given at registration, each into a
// variable of the matching type.
void RequestSettingStatPoolValue(IScriptable* context, StackFrame* frame, void*, IType*) {
    StatsObjectID id{0};
    int32_t pool = 0;
    float value = 0;
    Handle<IScriptable> instigator;
    bool percent = false;
    frame->ReadArgument(&id);
    frame->ReadArgument(&pool);
    frame->ReadArgument(&value);
    frame->ReadArgument(&instigator);
    frame->ReadArgument(&percent);
    frame->SkipEndOfArguments();
    // std::clamp would let NaN through, since comparisons with it are false. The check comes after
    // the arguments are consumed, so the frame is in order on this path too.
    if (std::isnan(value)) return;
    // Points become per cent first and are clamped afterwards: 150 points give 150 and are stored
    // as 100.
    float inPercent = percent ? value : value * 100 / kMaximum;
    static_cast<StatPoolsSystem*>(context)->values[{id.entityHash, pool}] = std::clamp(inPercent, 0.0f, 100.0f);
}

void GetStatPoolValue(IScriptable* context, StackFrame* frame, void* result, IType*) {
    StatsObjectID id{0};
    int32_t pool = 0;
    bool percent = false;
    frame->ReadArgument(&id);
    frame->ReadArgument(&pool);
    frame->ReadArgument(&percent);
    frame->SkipEndOfArguments();
    float inPercent = ValueOf(*static_cast<StatPoolsSystem*>(context), id.entityHash, pool);
    if (result) *static_cast<float*>(result) = percent ? inPercent : inPercent * kMaximum / 100;
}

void GetStatPoolsSystem(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    // Without a game instance the result is left as the caller prepared it.
    if (result && game.instance) *static_cast<Handle<IScriptable>*>(result) = game.instance->GetSystem(statPoolsClass);
}

void ToStatsObjectID(IScriptable*, StackFrame* frame, void* result, IType*) {
    EntityID entity{0};
    frame->ReadArgument(&entity);
    frame->SkipEndOfArguments();
    if (result) *static_cast<StatsObjectID*>(result) = {entity.hash};
}

// Both directions are set, so a lookup by script name finds the native type and the native type
// can be shown under its script name.
void Name(TypeSystem& types, const char* native, const char* script) {
    types.SetScriptToNative(script, native);
    types.SetNativeToScript(native, script);
}

}  // namespace

Class* StatPoolsSystem::GetNativeType() { return statPoolsClass; }

float StatPoolPercent(EntityID entity, StatPool pool) {
    StatPoolsSystem* system = SystemOf(CurrentGameInstance());
    return system ? ValueOf(*system, entity.hash, static_cast<int32_t>(pool)) : kMaximum;
}

void SetStatPoolPercent(EntityID entity, StatPool pool, float percent) {
    StatPoolsSystem* system = SystemOf(CurrentGameInstance());
    if (system && !std::isnan(percent)) system->values[{entity.hash, static_cast<int32_t>(pool)}] = std::clamp(percent, 0.0f, 100.0f);
}

void RegisterStatPoolTypes(TypeSystem& types) {
    // Types live as long as the process.
    types.RegisterType(new StructType("gameStatsObjectID", sizeof(StatsObjectID), alignof(StatsObjectID),
                                      {{"entityHash", types.GetType("Uint64"), 0}}),
                       types.NextAsyncTypeId());
    Name(types, "gameStatsObjectID", "StatsObjectID");
    // An enumeration of 32-bit values; the scripts' declaration of it gives the names.
    types.RegisterType(NewTypeObject<EnumType>("gamedataStatPoolType", uint8_t{4}), types.NextAsyncTypeId());
    // The struct and the enumeration come before this, because the signatures below name them; the
    // class comes before its member functions, which need it as owner.
    statPoolsClass = RegisterNativeClass<StatPoolsSystem>(types, "gameStatPoolsSystem", types.GetClass("gameIGameSystem"));
    Name(types, "gameStatPoolsSystem", "StatPoolsSystem");
    AddNativeFunction(FunctionKind::Member, statPoolsClass, "RequestSettingStatPoolValue", &RequestSettingStatPoolValue,
                      {"gameStatsObjectID", "gamedataStatPoolType", "Float", "handle:gameObject", "Bool"}, "");
    AddNativeFunction(FunctionKind::Member, statPoolsClass, "GetStatPoolValue", &GetStatPoolValue,
                      {"gameStatsObjectID", "gamedataStatPoolType", "Bool"}, "Float");
    AddNativeFunction(FunctionKind::Static, types.GetClass("ScriptGameInstance"), "GetStatPoolsSystem", &GetStatPoolsSystem,
                      {"ScriptGameInstance"}, "handle:gameStatPoolsSystem");
    // A global function has no owner class to be found through, so it is also registered with the
    // type system itself.
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "ToStatsObjectID", &ToStatsObjectID, {"entEntityID"},
                                             "gameStatsObjectID"));
}

void CreateStatPoolsSystem(GameInstance& instance) {
    Handle<IGameSystem> system(NewTypeObject<StatPoolsSystem>());
    system->gameInstance = &instance;
    // The map serves lookups by class, the list holds the instance's systems in order; both
    // handles share the one object.
    instance.systemMap[statPoolsClass] = system;
    instance.systems.push_back(system);
}

}  // namespace Engine
