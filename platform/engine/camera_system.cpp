/*
 * Holds where the host looks from, together with the first-person camera's own turn and place, and
 * answers scripts and host from the two combined. The setters store cleaned values, with
 * directions and turns at unit length; nothing combined is stored, so Orientation, Forward and
 * WorldPosition work it out anew at each question. Functions called on the system use their
 * context, while those of the player and the first-person component find the current game
 * instance's system and fall back to rest values or do nothing without one. Types must be
 * registered before a system is created.
 */
#include "platform/engine/camera_system.h"

#include <cmath>
#include <cstddef>

#include "platform/engine/camera_components.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/rotations.h"
#include "platform/engine/struct_type.h"

namespace Engine {
namespace {

// Also the answer for a position when there is no game instance.
constexpr Vector4 kRestPosition{0, 0, 0, 1};
constexpr float kRestFieldOfView = 80;

// The scripts' "Transform".
struct Transform {
    Vector4 position{0, 0, 0, 1};
    Quaternion orientation{0, 0, 0, 1};
};

// The player's first-person camera ("FPPCameraComponent"); its place and turn live in the camera
// system.
class FPPCameraComponent final : public Component {
public:
    Class* GetNativeType() override;
};

Class* fppCameraClass = nullptr;

class CameraSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    Vector4 position{0, 0, 0, 1};
    Vector4 forward{0, 1, 0, 0};
    // The first-person camera's own turn and place, on top of where the host looks from.
    Quaternion local{0, 0, 0, 1};
    Vector4 localPosition{0, 0, 0, 1};
    float fieldOfView = kRestFieldOfView;
    // The system holds a strong handle, so the scripts get the same component for as long as the
    // system lives.
    Handle<IScriptable> fppCamera{NewTypeObject<FPPCameraComponent>()};
};

Class* FPPCameraComponent::GetNativeType() { return fppCameraClass; }

// The forward direction is kept normalised, so its Z is the sine of the pitch.
Quaternion LookingAlong(Vector4 forward) {
    // No roll, then pitch and yaw in degrees. Looking along (1, 0, 0) gives pitch 0 and yaw
    // atan2(-1, 0) = -90; (0, 0.6, 0.8) gives pitch about 53.1 and yaw 0. The clamp is there
    // because rounding can leave Z just over 1, for which asin gives NaN.
    EulerAngles angles{0, ToDegrees(std::asin(std::fmax(-1.0f, std::fmin(1.0f, forward.Z)))),
                       ToDegrees(std::atan2(-forward.X, forward.Y))};
    return ToQuaternion(angles);
}

// The order of the factors matters: the local turn acts first, in the camera's own frame, and the
// host's look then carries the result into the world.
Quaternion Orientation(const CameraSystem& camera) { return Multiply(LookingAlong(camera.forward), camera.local); }

// Without a turn of its own the host's direction is answered exactly as it was set.
Vector4 Forward(const CameraSystem& camera) {
    // The way through angles and a quaternion would bring in rounding.
    if (camera.local == Quaternion{0, 0, 0, 1}) return camera.forward;
    return Rotate(Orientation(camera), {0, 1, 0, 0});
}

// The cast holds because this function is registered on the camera system's class alone.
void GetActiveCameraForward(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = Forward(*static_cast<CameraSystem*>(context));
}

// The local place is in the frame of the host's look: X right, Y forward, Z up.
Vector4 WorldPosition(const CameraSystem& camera) {
    // Only the host's look turns the offset, not the local turn, so turning the first-person
    // camera leaves its eye in place. With the host looking along (1, 0, 0), a local place of (0,
    // 2, 0) moves the eye by (2, 0, 0).
    Vector4 offset = Rotate(LookingAlong(camera.forward), camera.localPosition);
    return {camera.position.X + offset.X, camera.position.Y + offset.Y, camera.position.Z + offset.Z, 1};
}

void GetActiveCameraWorldTransform(IScriptable* context, StackFrame* frame, void* result, IType*) {
    // The out argument is the caller's own variable, so the answer is written straight into it.
    auto* transform = static_cast<Transform*>(frame->ReadOutArgument());
    frame->SkipEndOfArguments();
    auto* camera = static_cast<CameraSystem*>(context);
    *transform = {WorldPosition(*camera), Orientation(*camera)};
    if (result) *static_cast<bool*>(result) = true;
}

// The screen is 16:9 and the field of view is the horizontal one, as the game's is.
constexpr float kScreenAspect = 16.0f / 9.0f;

// A world point on the screen: X right and Y up, -1 to 1 at the edges, Z its depth along the
// look, W 1. A point behind the camera (or on its plane) has no place there: all zero, W 0.
Vector4 Project(const CameraSystem& camera, Vector4 point) {
    // Both turns are of unit length, so negating i, j and k below gives the inverse, which brings
    // world directions into the camera's frame.
    Quaternion turn = Orientation(camera);
    Vector4 eye = WorldPosition(camera);
    // In the camera's own frame: X right, Y along the look, Z up.
    Vector4 seen = Rotate({-turn.i, -turn.j, -turn.k, turn.r}, {point.X - eye.X, point.Y - eye.Y, point.Z - eye.Z, 0});
    // Written as a negated test so that a NaN depth is refused too. The small limit also keeps the
    // divisions below away from zero.
    if (!(seen.Y > 1e-4f)) return {0, 0, 0, 0};
    // Half the width of the view at that depth. At a field of view of 90 and depth 10 it is 10 and
    // the half height 5.625, so a point 5 to the right and 5.625 up gives (0.5, 1, 10, 1). Points
    // in front but off the screen are still answered, with X or Y beyond 1 or -1.
    float halfWidth = std::tan(ToRadians(camera.fieldOfView) / 2) * seen.Y;
    float halfHeight = halfWidth / kScreenAspect;
    return {seen.X / halfWidth, seen.Z / halfHeight, seen.Y, 1};
}

void ProjectPoint(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Vector4 point{};
    frame->ReadArgument(&point);
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = Project(*static_cast<CameraSystem*>(context), point);
}

// The player it is called on plays no part: the component belongs to the current system. Without a
// system the result is left untouched.
void GetFPPCameraComponent(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* camera = CurrentSystem<CameraSystem>();
    if (result && camera) *static_cast<Handle<IScriptable>*>(result) = camera->fppCamera;
}

// Like the other local getters and setters, it ignores the component it is called on, because the
// values live in the system.
void GetLocalOrientation(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* camera = CurrentSystem<CameraSystem>();
    if (result) *static_cast<Quaternion*>(result) = camera ? camera->local : Quaternion{0, 0, 0, 1};
}

// Kept of unit length, so that the view it turns stays a direction.
void SetLocalOrientation(IScriptable*, StackFrame* frame, void*, IType*) {
    Quaternion q{};
    frame->ReadArgument(&q);
    frame->SkipEndOfArguments();
    auto* camera = CurrentSystem<CameraSystem>();
    float length = std::sqrt(q.i * q.i + q.j * q.j + q.k * q.k + q.r * q.r);
    // A zero or NaN length cannot be normalised, so the earlier turn stays. As an example, (0, 0,
    // 1, 1) has length 1.414 and is kept as (0, 0, 0.707, 0.707), a quarter turn about Z.
    if (!camera || !(length > 0)) return;
    camera->local = {q.i / length, q.j / length, q.k / length, q.r / length};
}

void GetLocalPosition(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* camera = CurrentSystem<CameraSystem>();
    if (result) *static_cast<Vector4*>(result) = camera ? camera->localPosition : kRestPosition;
}

void SetLocalPosition(IScriptable*, StackFrame* frame, void*, IType*) {
    Vector4 position{};
    frame->ReadArgument(&position);
    frame->SkipEndOfArguments();
    // W is set to 1 whatever the script passed, since this is a point.
    if (auto* camera = CurrentSystem<CameraSystem>()) camera->localPosition = {position.X, position.Y, position.Z, 1};
}

// A constant, so it does not follow SetLocalPosition; scripts can use it to put the camera back.
void GetInitialPosition(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = kRestPosition;
}

void GetFOV(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* camera = CurrentSystem<CameraSystem>();
    if (result) *static_cast<float*>(result) = camera ? camera->fieldOfView : kRestFieldOfView;
}

void RegisterFPPCamera(TypeSystem& types) {
    // The base class is registered within the argument, so it exists before this class derives
    // from it and "Activate" is there to inherit.
    fppCameraClass = RegisterNativeClass<FPPCameraComponent>(types, "gameFPPCameraComponent", RegisterCameraComponentType(types));
    types.SetScriptToNative("FPPCameraComponent", "gameFPPCameraComponent");
    types.SetNativeToScript("gameFPPCameraComponent", "FPPCameraComponent");
    AddNativeFunction(FunctionKind::Member, types.GetClass("PlayerPuppet"), "GetFPPCameraComponent", &GetFPPCameraComponent, {},
                      "handle:gameFPPCameraComponent");
    AddNativeFunction(FunctionKind::Member, fppCameraClass, "GetLocalOrientation", &GetLocalOrientation, {}, "Quaternion");
    AddNativeFunction(FunctionKind::Member, fppCameraClass, "SetLocalOrientation", &SetLocalOrientation, {"Quaternion"}, "");
    AddNativeFunction(FunctionKind::Member, fppCameraClass, "GetLocalPosition", &GetLocalPosition, {}, "Vector4");
    AddNativeFunction(FunctionKind::Member, fppCameraClass, "SetLocalPosition", &SetLocalPosition, {"Vector4"}, "");
    AddNativeFunction(FunctionKind::Member, fppCameraClass, "GetInitialPosition", &GetInitialPosition, {}, "Vector4");
    AddNativeFunction(FunctionKind::Member, fppCameraClass, "GetFOV", &GetFOV, {}, "Float");
}

void RegisterTransform(TypeSystem& types) {
    // Types live as long as the process.
    types.RegisterType(new StructType("Transform", sizeof(Transform), alignof(Transform),
                                      {{"position", types.GetType("Vector4"), offsetof(Transform, position)},
                                       {"orientation", types.GetType("Quaternion"), offsetof(Transform, orientation)}}),
                       types.NextAsyncTypeId());
}

}  // namespace

Class* CameraSystem::GetNativeType() { return SystemClass<CameraSystem>(); }

// LookingAlong takes the sine of the pitch from Z, so the stored direction must have unit length:
// (0, 3, 4) is kept as (0, 0.6, 0.8). A NaN length is ignored like a zero one.
void SetCameraForward(Vector4 forward) {
    auto* system = CurrentSystem<CameraSystem>();
    float length = std::sqrt(forward.X * forward.X + forward.Y * forward.Y + forward.Z * forward.Z);
    if (!system || !(length > 0)) return;
    system->forward = {forward.X / length, forward.Y / length, forward.Z / length, 0};
}

void SetCameraPosition(Vector4 position) {
    if (auto* system = CurrentSystem<CameraSystem>()) system->position = {position.X, position.Y, position.Z, 1};
}

void SetCameraFieldOfView(float degrees) {
    auto* system = CurrentSystem<CameraSystem>();
    // The open range keeps the tangent of the half angle in Project positive. A value outside it,
    // or NaN, leaves the earlier one in force.
    if (system && degrees > 0 && degrees < 180) system->fieldOfView = degrees;
}

Vector4 CameraLocalPosition() {
    auto* system = CurrentSystem<CameraSystem>();
    return system ? system->localPosition : kRestPosition;
}

void SetCameraLocalPosition(Vector4 position) {
    if (auto* system = CurrentSystem<CameraSystem>()) system->localPosition = {position.X, position.Y, position.Z, 1};
}

Vector4 CameraWorldPosition() {
    auto* system = CurrentSystem<CameraSystem>();
    return system ? WorldPosition(*system) : kRestPosition;
}

Vector4 CameraWorldForward() {
    auto* system = CurrentSystem<CameraSystem>();
    return system ? Forward(*system) : Vector4{0, 1, 0, 0};
}

// "Transform" comes first because a function below names it as a parameter type.
void RegisterCameraSystemTypes(TypeSystem& types) {
    RegisterTransform(types);
    RegisterFPPCamera(types);
    Class* system = RegisterGameSystem<CameraSystem>(types, "gameCameraSystem", "CameraSystem", "GetCameraSystem",
                                                     "handle:gameCameraSystem");
    AddNativeFunction(FunctionKind::Member, system, "GetActiveCameraForward", &GetActiveCameraForward, {}, "Vector4");
    AddNativeFunction(FunctionKind::Member, system, "ProjectPoint", &ProjectPoint, {"Vector4"}, "Vector4");
    // Built by hand to mark its parameter as an out one, which the function reads with
    // ReadOutArgument.
    Function* transform = types.CreateFunction(FunctionKind::Member, system, "GetActiveCameraWorldTransform",
                                               "GetActiveCameraWorldTransform", &GetActiveCameraWorldTransform, kFunctionNative);
    transform->AddParam("Transform", "worldTransform", true);
    transform->SetReturnType("Bool");
    system->AddFunction(transform);
}

void CreateCameraSystem(GameInstance& instance) {
    AddGameSystem<CameraSystem>(instance);
    // The active component and body flag live outside the system, so they are reset separately.
    CreateCameraComponents();
}

}  // namespace Engine
