/*
 * Answers from the caller's atomic cache once it is filled; until then each call asks the type
 * system and stores only a hit.
 */
#include "plugin/core/base/class_lookup.h"

#include "platform/engine/type_system.h"

namespace Vantorel {

Engine::Class* LookUpClassOnce(std::atomic<Engine::Class*>& cache, const char* name) {
    Engine::Class* known = cache.load(std::memory_order_acquire);
    if (known) return known;
    known = Engine::TypeSystem::Get().GetClass(Engine::CName(name));
    if (known) cache.store(known, std::memory_order_release);
    return known;
}

}  // namespace Vantorel
