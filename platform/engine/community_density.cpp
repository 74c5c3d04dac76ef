/*
 * Keeps one density share per game instance, which scripts set and read through native member
 * functions and the host reads directly. The setter clamps before storing, so the host gets the
 * value as it stands. Registration describes the class and its functions to the type system, while
 * creation adds the system object to a given instance.
 */
#include "platform/engine/community_density.h"

#include <algorithm>

#include "platform/engine/game_system_kit.h"

namespace Engine {
namespace {

class CommunitySystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    float density = 1.0f;
};

void SetDensityModifier(IScriptable* context, StackFrame* frame, void*, IType*) {
    float modifier = 1.0f;
    frame->ReadArgument(&modifier);
    frame->SkipEndOfArguments();
    // Clamped on the way in: 1.5 is stored as 1 and -0.2 as 0.
    static_cast<CommunitySystem*>(context)->density = std::clamp(modifier, 0.0f, 1.0f);
}

void GetDensityModifier(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // The result place can be null; the frame has already been moved past the call by then.
    if (result) *static_cast<float*>(result) = static_cast<CommunitySystem*>(context)->density;
}

}  // namespace

Class* CommunitySystem::GetNativeType() { return SystemClass<CommunitySystem>(); }

float CommunityDensity() {
    auto* system = CurrentSystem<CommunitySystem>();
    return system ? system->density : 1.0f;
}

void RegisterCommunityDensityTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<CommunitySystem>(types, "gameCommunitySystem", "CommunitySystem", "GetCommunitySystem",
                                                        "handle:gameCommunitySystem");
    AddNativeFunction(FunctionKind::Member, system, "SetDensityModifier", &SetDensityModifier, {"Float"}, "");
    AddNativeFunction(FunctionKind::Member, system, "GetDensityModifier", &GetDensityModifier, {}, "Float");
}

void CreateCommunitySystem(GameInstance& instance) { AddGameSystem<CommunitySystem>(instance); }

}  // namespace Engine
