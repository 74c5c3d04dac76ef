/*
 * Builds a function's signature, resolving type names through the type system as they are added,
 * so a type must be registered before a function names it.
 */
#include "platform/engine/function.h"

#include "platform/engine/type_system.h"

namespace Engine {

// The hashes read the stored names, since the arguments have been moved from by then.
Function::Function(FunctionKind kind, Class* owner, std::string fullName, std::string shortName, uint32_t flags)
    : flags(flags),
      kind_(kind),
      owner_(owner),
      fullName_(std::move(fullName)),
      shortName_(std::move(shortName)),
      fullNameHash_(fullName_),
      shortNameHash_(shortName_) {}

bool Function::AddParam(std::string_view typeName, std::string name, bool out) {
    IType* type = TypeSystem::Get().ResolveTypeName(typeName);
    if (!type) return false;
    params_.push_back({std::move(name), type, out});
    return true;
}

bool Function::SetReturnType(std::string_view typeName) {
    returnType_ = TypeSystem::Get().ResolveTypeName(typeName);
    return returnType_ != nullptr;
}

}  // namespace Engine
