#pragma once
// The game's camera components and which of them shows the world. A camera component
// ("CameraComponent"; the player's first-person one among them) becomes the active camera with
// "Activate" (blend time in seconds); an entity finds a component by its name
// ("Entity.FindComponentByName": the player's "tppCamera" and "vehicleTPPCamera", a car's
// "vehicleTPPCamera"; null for none). The player's body is drawn as seen from outside once an
// "ActivateTPPRepresentationEvent" is raised on him, and as his first-person body again after a
// "DeactivateTPPRepresentationEvent". A new game instance starts with the first-person camera
// active and the first-person body. Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"

namespace Engine {

class Class;
class TypeSystem;

// Host side: gives the entity a camera component of that name (as its template would).
Handle<Component> AddCameraComponent(const Handle<Entity>& entity, CName name);
// The active camera component; null while the first-person camera is.
Handle<IScriptable> ActiveCamera();
bool ShowsThirdPersonBody();

// Engine side: the camera system registers the class (returned, for the first-person camera to
// derive from) and calls the create at each new game instance.
Class* RegisterCameraComponentType(TypeSystem& types);
void CreateCameraComponents();

}  // namespace Engine
