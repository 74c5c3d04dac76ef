#include "platform/engine/class_type.h"

#include <algorithm>

#include "platform/engine/function.h"
#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

void AddReplacingSameName(std::vector<Function*>& list, Function* function) {
    CName name = function->FullNameHash();
    auto same = std::find_if(list.begin(), list.end(), [&](Function* f) { return f->FullNameHash() == name; });
    if (same != list.end()) {
        *same = function;
        return;
    }
    list.push_back(function);
}

Function* FindByName(const std::vector<Function*>& list, CName name) {
    for (Function* function : list) {
        if (function->FullNameHash() == name || function->ShortNameHash() == name) return function;
    }
    return nullptr;
}

}  // namespace

Class::Class(std::string name, size_t size, size_t alignment)
    : IType(std::move(name)), size_(size), alignment_(alignment) {}

IScriptable* Class::CreateInstance() const {
    if (!HasInstances()) return nullptr;
    return ConstructInstance(AllocateTypeObject(size_, alignment_));
}

bool Class::IsA(const Class* other) const {
    for (const Class* c = this; c; c = c->parent) {
        if (c == other) return true;
    }
    return false;
}

void Class::AddFunction(Function* function) { AddReplacingSameName(functions_, function); }

void Class::AddStaticFunction(Function* function) { AddReplacingSameName(staticFunctions_, function); }

Function* Class::FindFunction(CName name) const { return FindByName(functions_, name); }

Function* Class::FindStaticFunction(CName name) const { return FindByName(staticFunctions_, name); }

bool Class::AddProperty(std::string_view typeName, std::string name, uint32_t offset) {
    IType* type = TypeSystem::Get().ResolveTypeName(typeName);
    if (!type) return false;
    properties_.push_back({std::move(name), type, offset});
    return true;
}

}  // namespace Engine
