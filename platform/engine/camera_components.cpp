/*
 * Lets scripts switch the active camera and the look of the player's body, and lets the host read
 * both. Registration fills the class pointers that the components' and events' type answers
 * return, so it must run before instances are used. After that, script calls land in the native
 * functions, which change the active camera handle and the body flag, and the host's getters read
 * those two. They are globals, so they are reset for each new game instance.
 */
#include "platform/engine/camera_components.h"

#include <cstddef>
#include <string>

#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

Class* cameraClass = nullptr;
Class* activateClass = nullptr;
Class* deactivateClass = nullptr;

class CameraComponent final : public Component {
public:
    Class* GetNativeType() override { return cameraClass; }
};

// "ActivateTPPRepresentationEvent" (on) and "DeactivateTPPRepresentationEvent".
template <bool on>
class RepresentationEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return on ? activateClass : deactivateClass; }
    WeakHandle<IScriptable> playerController;
};

// The game's one active camera; none while it is the first-person camera.
WeakHandle<IScriptable> activeCamera;
bool thirdPersonBody = false;

// The blend time is read to move the frame past it; the switch itself is immediate.
void Activate(IScriptable* context, StackFrame* frame, void*, IType*) {
    float blendTime = 0;
    frame->ReadArgument(&blendTime);
    frame->SkipEndOfArguments();
    // Looked up at each call because the first-person class derives from this one and so is
    // registered after it.
    bool firstPerson = context->GetType()->IsA(TypeSystem::Get().GetClass("gameFPPCameraComponent"));
    activeCamera = firstPerson ? WeakHandle<IScriptable>() : WeakHandle<IScriptable>(Handle<IScriptable>(context));
}

void FindComponentByName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    if (!result) return;
    auto* entity = static_cast<Entity*>(context);
    // The first component of that name wins; when none matches, the result is left as the caller
    // set it.
    for (uint32_t i = 0; i < entity->componentCount; ++i) {
        if (entity->components[i]->name != name) continue;
        *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(entity->components[i]);
        return;
    }
}

template <bool on>
void OnRepresentation(IScriptable*, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    // A null event is ignored, while an event of a derived class counts.
    if (event && event->GetType()->IsA(on ? activateClass : deactivateClass)) thirdPersonBody = on;
}

// Needs "redEvent" and "PlayerPuppet" registered already. The handler's name is "On" and the
// event's, such as "OnActivateTPPRepresentationEvent", and it serves as both full and short name.
template <bool on>
Class* RegisterRepresentationEvent(TypeSystem& types, const char* name) {
    Class* type = RegisterNativeClass<RepresentationEvent<on>>(types, name, types.GetClass("redEvent"));
    type->AddProperty("whandle:gameObject", "playerController", offsetof(RepresentationEvent<on>, playerController));
    Class* player = types.GetClass("PlayerPuppet");
    std::string handlerName = std::string("On") + name;
    Function* onEvent = types.CreateFunction(FunctionKind::Member, player, handlerName, handlerName, &OnRepresentation<on>,
                                             kFunctionNative | kFunctionEvent);
    // The handle type names the event class, which is why the class is registered first.
    onEvent->AddParam(std::string("handle:") + name, "evt");
    player->AddFunction(onEvent);
    return type;
}

}  // namespace

Handle<Component> AddCameraComponent(const Handle<Entity>& entity, CName name) {
    if (!entity) return {};
    Handle<Component> camera = MakeHandle<CameraComponent>();
    camera->name = name;
    entity->AddComponent(camera);
    return camera;
}

// Also null once the active component has ended, since the weak handle does not keep it alive.
Handle<IScriptable> ActiveCamera() { return activeCamera.Lock(); }

bool ShowsThirdPersonBody() { return thirdPersonBody; }

Class* RegisterCameraComponentType(TypeSystem& types) {
    cameraClass = RegisterNativeClass<CameraComponent>(types, "gameCameraComponent", types.GetClass("entIComponent"));
    types.SetScriptToNative("CameraComponent", "gameCameraComponent");
    types.SetNativeToScript("gameCameraComponent", "CameraComponent");
    AddNativeFunction(FunctionKind::Member, cameraClass, "Activate", &Activate, {"Float"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("entEntity"), "FindComponentByName", &FindComponentByName, {"CName"},
                      "handle:entIComponent");
    activateClass = RegisterRepresentationEvent<true>(types, "ActivateTPPRepresentationEvent");
    deactivateClass = RegisterRepresentationEvent<false>(types, "DeactivateTPPRepresentationEvent");
    return cameraClass;
}

void CreateCameraComponents() {
    activeCamera = {};
    thirdPersonBody = false;
}

}  // namespace Engine
