/*
 * Creates terminal and computer entities in the world and describes their two classes to the type
 * system. Registration fills the class pointers that the objects later report as their native
 * type, so it has to run before scripts ask a placed object for its class.
 */
#include "platform/engine/terminals.h"

#include "platform/engine/entity.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/targeting_system.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

Class* terminalClass = nullptr;
Class* computerClass = nullptr;

class TerminalObject : public GameObject {
public:
    Class* GetNativeType() override { return terminalClass; }
};

class ComputerObject final : public TerminalObject {
public:
    Class* GetNativeType() override { return computerClass; }
};

}  // namespace

Handle<Entity> PlaceTerminal(EntityID id, TerminalKind kind, Vector4 position, Vector4 halfExtents) {
    // Both arms are converted to Handle<Entity> because the conditional operator needs one common
    // type, and the two MakeHandle calls return different ones.
    Handle<Entity> entity = kind == TerminalKind::Computer ? Handle<Entity>(MakeHandle<ComputerObject>())
                                                           : Handle<Entity>(MakeHandle<TerminalObject>());
    // The id goes in before the entity joins the world, since AddWorldEntity receives nothing but
    // the entity; the look-at box is tied to it by the same id.
    entity->entityId = id;
    entity->SetWorldPosition(position);
    AddWorldEntity(entity);
    SetLookAtBox(id, halfExtents);
    return entity;
}

void RegisterTerminalTypes(TypeSystem& types) {
    terminalClass = RegisterNativeClass<TerminalObject>(types, "Terminal", types.GetClass("gameObject"));
    // The computer's base is the pointer set one line earlier, so the terminal has to be
    // registered first.
    computerClass = RegisterNativeClass<ComputerObject>(types, "Computer", terminalClass);
}

}  // namespace Engine
