#pragma once
// The world's terminals and computers as the scripts see them: game objects of the classes
// "Terminal" and "Computer" (a computer is a terminal), with nothing of their own yet. The host
// places them like other entities (world.h), attached, with a box for the crosshair
// (targeting_system.h). Game thread.
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

class Entity;
class TypeSystem;

enum class TerminalKind { Terminal, Computer };

// Host side: places the entity with the id (replacing one with the same id).
Handle<Entity> PlaceTerminal(EntityID id, TerminalKind kind, Vector4 position, Vector4 halfExtents);

void RegisterTerminalTypes(TypeSystem& types);

}  // namespace Engine
