#pragma once
// Engine objects reached through the type system by class and property name, as the avatar
// assembler and the look copy use them. A missing class, property or method is no error: the
// calls below do nothing and answer empty/false, and the caller goes on.
#include <string>

#include "platform/engine/class_type.h"
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"

namespace Vantorel {

// A new instance of the named class in a strong handle; empty when the name is no class.
Engine::Handle<Engine::IScriptable> CreateByClassName(const char* className);

// The object's class is the named class or derives from it.
bool IsInstanceOf(Engine::IScriptable* object, const char* className);

// The class name of the object, "?" without one.
std::string ClassNameOf(Engine::IScriptable* object);

// The address of the named property of the object when its type is `typeName`; null otherwise.
void* PropertyAddress(Engine::IScriptable* object, const char* property, const char* typeName);

// Stores a value into a property of that type name; false (nothing stored) when it is missing.
template <class T>
bool SetProperty(Engine::IScriptable* object, const char* property, const char* typeName, const T& value) {
    void* address = PropertyAddress(object, property, typeName);
    if (!address) return false;
    *static_cast<T*>(address) = value;
    return true;
}

// Stores a strong handle into a handle property (releasing what was there) when the property
// is a handle type whose class the value is an instance of.
bool SetHandleProperty(Engine::IScriptable* object, const char* property, const Engine::Handle<Engine::IScriptable>& value);

// The text of a component's "name", "" when it has none.
std::string ComponentName(Engine::IScriptable* component);

// The game name of a text, whose text the engine keeps for logs ("" and "None": the empty name).
Engine::CName GameName(const std::string& text);

}  // namespace Vantorel
