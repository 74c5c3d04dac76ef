/*
 * Maps name hashes to their texts in one process-wide table, which Add fills and Text reads under
 * a shared mutex.
 */
#include "platform/engine/name_pool.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace Engine::NamePool {
namespace {

struct Pool {
    std::shared_mutex mutex;
    std::unordered_map<uint64_t, std::string> texts;
};

Pool& ThePool() {
    static Pool* pool = new Pool();  // names outlive every other static of the process
    return *pool;
}

}  // namespace

CName Add(std::string_view text) {
    CName name(text);
    if (name.IsNone()) return name;
    Pool& pool = ThePool();
    {
        // Names already kept need only the shared lock, so repeated adds don't block readers.
        std::shared_lock lock(pool.mutex);
        if (pool.texts.contains(name.hash)) return name;
    }
    std::unique_lock lock(pool.mutex);
    // Another thread may have added the hash between the two locks; try_emplace then keeps the
    // first text.
    pool.texts.try_emplace(name.hash, text);
    return name;
}

std::string Text(CName name) {
    if (name.IsNone()) return "None";
    Pool& pool = ThePool();
    std::shared_lock lock(pool.mutex);
    auto found = pool.texts.find(name.hash);
    return found == pool.texts.end() ? std::string() : found->second;
}

}  // namespace Engine::NamePool
