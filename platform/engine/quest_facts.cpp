/*
 * Keeps the story's facts in a game system that holds a map from name hash to number. Script calls
 * reach it as the context of the two natives, host calls through CurrentSystem, and both work on
 * the same map, so either side sees what the other set. The map belongs to the system object and
 * so lasts as long as that does.
 */
#include "platform/engine/quest_facts.h"

#include <unordered_map>

#include "platform/engine/game_system_kit.h"

namespace Engine {
namespace {

class QuestsSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    std::unordered_map<uint64_t, int32_t> facts;
};

// Looks up without inserting, so asking for an unknown fact leaves the map as it was; a fact set
// to 0 and one never set read the same.
int32_t Fact(const QuestsSystem& system, CName name) {
    auto found = system.facts.find(name.hash);
    return found == system.facts.end() ? 0 : found->second;
}

void SetFactNative(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName name;
    int32_t value = 0;
    // Arguments are read in their declared order, name then value, which must match the list given
    // at registration.
    frame->ReadArgument(&name);
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    static_cast<QuestsSystem*>(context)->facts[name.hash] = value;
}

void GetFactNative(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = Fact(*static_cast<QuestsSystem*>(context), name);
}

}  // namespace

Class* QuestsSystem::GetNativeType() { return SystemClass<QuestsSystem>(); }

int32_t QuestFact(CName name) {
    auto* system = CurrentSystem<QuestsSystem>();
    return system ? Fact(*system, name) : 0;
}

void SetQuestFact(CName name, int32_t value) {
    // Setting a fact again replaces its value; without a system the value is dropped.
    if (auto* system = CurrentSystem<QuestsSystem>()) system->facts[name.hash] = value;
}

void RegisterQuestFactTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<QuestsSystem>(types, "questQuestsSystem", "QuestsSystem", "GetQuestsSystem",
                                                     "handle:questQuestsSystem");
    AddNativeFunction(FunctionKind::Member, system, "SetFact", &SetFactNative, {"CName", "Int32"}, "");
    AddNativeFunction(FunctionKind::Member, system, "GetFact", &GetFactNative, {"CName"}, "Int32");
}

void CreateQuestsSystem(GameInstance& instance) { AddGameSystem<QuestsSystem>(instance); }

}  // namespace Engine
