/*
 * Creates engine objects and reads or writes their properties by name through the type system.
 * FindProperty is the shared lookup: it yields a type and an offset, and the callers check the
 * type before they touch the object's memory at that offset.
 */
#include "plugin/sync/common/engine_objects.h"

#include "platform/engine/handle_type.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/type_system.h"

namespace Vantorel {
namespace {

// Searches the object's own class before its parents, so a property of the derived class wins over
// one of the same name in a base.
const Engine::Property* FindProperty(Engine::Class* type, Engine::CName name) {
    for (Engine::Class* level = type; level; level = level->parent) {
        for (const Engine::Property& property : level->Properties()) {
            if (Engine::CName(property.name) == name) return &property;
        }
    }
    return nullptr;
}

}  // namespace

Engine::Handle<Engine::IScriptable> CreateByClassName(const char* className) {
    Engine::Class* type = Engine::TypeSystem::Get().GetClass(Engine::CName(className));
    if (!type) return {};
    Engine::IScriptable* object = type->CreateInstance();
    if (!object) return {};
    return Engine::Handle<Engine::IScriptable>(object);
}

bool IsInstanceOf(Engine::IScriptable* object, const char* className) {
    if (!object) return false;
    Engine::Class* wanted = Engine::TypeSystem::Get().GetClass(Engine::CName(className));
    Engine::Class* type = object->GetType();
    return wanted && type && type->IsA(wanted);
}

std::string ClassNameOf(Engine::IScriptable* object) {
    Engine::Class* type = object ? object->GetType() : nullptr;
    return type ? type->Name() : "?";
}

void* PropertyAddress(Engine::IScriptable* object, const char* property, const char* typeName) {
    if (!object || !object->GetType()) return nullptr;
    const Engine::Property* found = FindProperty(object->GetType(), Engine::CName(property));
    // The type name must match exactly because SetProperty casts the returned address to its own T
    // and writes through it. The address points into the object and is good only while the object
    // lives.
    if (!found || found->type->Name() != typeName) return nullptr;
    return reinterpret_cast<char*>(object) + found->offset;
}

bool SetHandleProperty(Engine::IScriptable* object, const char* property, const Engine::Handle<Engine::IScriptable>& value) {
    if (!object || !object->GetType()) return false;
    const Engine::Property* found = FindProperty(object->GetType(), Engine::CName(property));
    if (!found || found->type->Kind() != Engine::TypeKind::Handle) return false;
    auto* handleType = static_cast<const Engine::HandleType*>(found->type);
    // An empty handle passes this test and clears the property. For a filled one, the value's
    // class must be the handle's inner class or derive from it.
    if (value && !value->GetType()->IsA(handleType->Inner())) return false;
    // Assign goes through the property's type, so the reference counts of the old and new objects
    // are kept right; a raw copy of the bytes would miss them.
    found->type->Assign(reinterpret_cast<char*>(object) + found->offset, &value);
    return true;
}

std::string ComponentName(Engine::IScriptable* component) {
    void* address = PropertyAddress(component, "name", "CName");
    if (!address) return {};
    Engine::CName name = *static_cast<Engine::CName*>(address);
    // The empty name is answered here as "", without asking the name pool for a text.
    if (name.IsNone()) return {};
    return Engine::NamePool::Text(name);
}

Engine::CName GameName(const std::string& text) { return Engine::NamePool::Add(text); }

}  // namespace Vantorel
