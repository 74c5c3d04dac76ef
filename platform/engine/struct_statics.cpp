/*
 * Keeps one holder class per struct name, made on demand and owned by a static map, so a returned
 * pointer stays valid as more are added.
 */
#include "platform/engine/struct_statics.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/engine/type_system.h"

namespace Engine {

Class* StructStatics(CName structName) {
    static std::mutex mutex;
    static std::map<uint64_t, std::unique_ptr<AbstractClass>> holders;
    IType* type = TypeSystem::Get().GetType(structName);
    // A real class carries its own statics and gets no holder.
    if (!type || type->Kind() == TypeKind::Class) return nullptr;
    // Covers lookup and creation together, so threads that ask at once get the same holder.
    std::lock_guard lock(mutex);
    std::unique_ptr<AbstractClass>& holder = holders[structName.hash];
    if (!holder) holder = std::make_unique<AbstractClass>(std::string(type->Name()), nullptr);
    return holder.get();
}

}  // namespace Engine
