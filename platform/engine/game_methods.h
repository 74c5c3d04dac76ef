#pragma once
// The game methods that the engine raises on entities, scriptable systems, delay callbacks and
// queued events, listed in the table below: who receives each, when, and its arguments (script
// types); the stand-in screens, controllers and objects list theirs in their own headers. The engine raises a method by
// name through the type system, so that the receiver's most derived definition runs with the
// scripts' wrappers and replacements around it; a receiver whose class has no such method (no
// scripts loaded) is passed over. Game thread.
#include <cstdint>
#include <span>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/stack_frame.h"

namespace Engine {

enum class GameMethod : uint8_t { EntityAttached, EntityDetached, SystemAttached, PlayerAttached, SystemDetached, DelayDue, Event };

struct GameMethodEntry {
    GameMethod method;
    const char* receiver;   // the script class that declares it
    const char* name;       // empty for an event: each callback that takes it
    const char* when;
    const char* arguments;  // the parameters' script types, comma-separated
};

inline constexpr GameMethodEntry kGameMethods[] = {
    {GameMethod::EntityAttached, "GameObject", "OnGameAttached", "the entity attaches to the world (the player at its spawn)", ""},
    {GameMethod::EntityDetached, "GameObject", "OnDetach", "the entity leaves the world", ""},
    {GameMethod::SystemAttached, "ScriptableSystem", "OnAttach", "the game instance starts, all its scriptable systems made", ""},
    {GameMethod::PlayerAttached, "ScriptableSystem", "OnPlayerAttach", "the local player spawns", "ref<PlayerAttachRequest>"},
    {GameMethod::SystemDetached, "ScriptableSystem", "OnDetach", "the game instance ends", ""},
    {GameMethod::DelayDue, "DelayCallback", "Call", "the frame that reaches its delay (delay_system.h)", ""},
    {GameMethod::Event, "Entity", "", "the frame after Entity.QueueEvent: each \"cb func\" whose one parameter takes the event",
     "ref<Event>"},
};

// Raises a method of the table on the object with the entry's arguments; false when the object's
// class has no such method.
bool RaiseGameMethod(GameMethod method, IScriptable* object, std::span<const ScriptArgument> arguments = {});

// Raises a game method that the table does not list, by its name, on the object: the receiver's
// most derived definition runs with the scripts' wrappers around it. A null object, a class without
// the method or arguments that do not fit it: nothing runs and the call answers false. The
// method's own answer is dropped.
bool RaiseMethodByName(IScriptable* object, CName method, std::span<const ScriptArgument> arguments = {});

// Raises the event on the receiver: each callback ("cb func") of the receiver's class with one
// parameter of the event's class or a base of it, the most derived definition of each name, in
// the order the classes list them from the receiver's own up.
void RaiseEvent(IScriptable* receiver, const Handle<IScriptable>& event);

}  // namespace Engine
