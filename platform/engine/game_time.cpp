/*
 * Keeps one clock per game instance as a pair of anchors, the game time last set and the engine
 * time of that moment, and works out the current time from both on each read, so nothing has to
 * tick. Script natives and host functions end in the same Now and Set; the host ones first look
 * the system up in the current game instance.
 */
#include "platform/engine/game_time.h"

#include "platform/engine/engine_time.h"
#include "platform/engine/game_system_kit.h"

namespace Engine {
namespace {

constexpr double kFirstNoon = 12 * 3600;

class TimeSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    // Set to 3600 at engine second 100, it answers 3650 at engine second 150.
    double Now() const { return setTo + CurrentEngineTime().Seconds() - setAt; }
    void Set(double seconds) {
        setTo = seconds;
        setAt = CurrentEngineTime().Seconds();
    }

    double setTo = kFirstNoon;
    // Zero goes with the noon default: an unset clock reads 43210 at engine second 10, however
    // late its system was created.
    double setAt = 0;
};

void GetGameTimeStamp(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<float*>(result) = static_cast<float>(static_cast<TimeSystem*>(context)->Now());
}

void SetGameTimeBySeconds(IScriptable* context, StackFrame* frame, void*, IType*) {
    int32_t seconds = 0;
    frame->ReadArgument(&seconds);
    frame->SkipEndOfArguments();
    static_cast<TimeSystem*>(context)->Set(seconds);
}

}  // namespace

Class* TimeSystem::GetNativeType() { return SystemClass<TimeSystem>(); }

double GameTimeSeconds() {
    auto* system = CurrentSystem<TimeSystem>();
    return system ? system->Now() : 0;
}

void SetGameTimeSeconds(double seconds) {
    if (auto* system = CurrentSystem<TimeSystem>()) system->Set(seconds);
}

void RegisterGameTimeTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<TimeSystem>(types, "gameTimeSystem", "TimeSystem", "GetTimeSystem", "handle:gameTimeSystem");
    AddNativeFunction(FunctionKind::Member, system, "GetGameTimeStamp", &GetGameTimeStamp, {}, "Float");
    AddNativeFunction(FunctionKind::Member, system, "SetGameTimeBySeconds", &SetGameTimeBySeconds, {"Int32"}, "");
}

void CreateTimeSystem(GameInstance& instance) { AddGameSystem<TimeSystem>(instance); }

}  // namespace Engine
