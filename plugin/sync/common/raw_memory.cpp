/*
 * Decides whether an object belongs to the game by looking up the module its first pointer lies in
 * and comparing it with the module that holds Engine::TypeSystem::Get, looked up once.
 */
#include "plugin/sync/common/raw_memory.h"

#include "platform/engine/type_system.h"
#include "platform/win/modules.h"

namespace Vantorel {

bool IsGameModuleObject(const void* object) {
    const void* table = nullptr;
    if (!ReadAt(object, 0, table) || !table) return false;
    static const Win::HMODULE game = Win::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&Engine::TypeSystem::Get));
    return game && Win::GetModuleHandleFromAddress(table) == game;
}

}  // namespace Vantorel
