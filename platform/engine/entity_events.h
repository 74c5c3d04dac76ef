#pragma once
// Events queued on entities ("Entity.QueueEvent" (event)): the engine raises each on its entity
// at the next frame's start (BeginFrame, delay_system.h), in the order queued, through the
// entity's callbacks (RaiseEvent, game_methods.h). An event queued while the queue is raised
// waits for the frame after; an entity that ended by then gets nothing, and a game instance that
// ends drops what waits.
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

// Engine side: the engine's own event for the entity, raised with the scripts' at the next
// frame's start.
void QueueEntityEvent(const Handle<IScriptable>& entity, Handle<IScriptable> event);

// Engine side: part of each frame's start.
void RaiseQueuedEvents();
void DropQueuedEvents();

void RegisterEntityEventTypes(TypeSystem& types);

}  // namespace Engine
