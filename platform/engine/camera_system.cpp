#include "platform/engine/camera_system.h"

#include <cmath>

#include "platform/engine/game_system_kit.h"

namespace Engine {
namespace {

class CameraSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    Vector4 forward{0, 1, 0, 0};
};

void GetActiveCameraForward(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = static_cast<CameraSystem*>(context)->forward;
}

}  // namespace

Class* CameraSystem::GetNativeType() { return SystemClass<CameraSystem>(); }

void SetCameraForward(Vector4 forward) {
    auto* system = CurrentSystem<CameraSystem>();
    float length = std::sqrt(forward.X * forward.X + forward.Y * forward.Y + forward.Z * forward.Z);
    if (!system || !(length > 0)) return;
    system->forward = {forward.X / length, forward.Y / length, forward.Z / length, 0};
}

void RegisterCameraSystemTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<CameraSystem>(types, "gameCameraSystem", "CameraSystem", "GetCameraSystem",
                                                     "handle:gameCameraSystem");
    AddNativeFunction(FunctionKind::Member, system, "GetActiveCameraForward", &GetActiveCameraForward, {}, "Vector4");
}

void CreateCameraSystem(GameInstance& instance) { AddGameSystem<CameraSystem>(instance); }

}  // namespace Engine
