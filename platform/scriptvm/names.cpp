#include "platform/scriptvm/names.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace ScriptVM::Names {
namespace {

struct Pool {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::string> texts;
};

Pool& ThePool() {
    static Pool* pool = new Pool();  // names may be printed while the process ends
    return *pool;
}

}  // namespace

Engine::CName Add(std::string_view text) {
    Engine::CName name(text);
    if (name.IsNone()) return name;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    pool.texts.try_emplace(name.hash, text);
    return name;
}

std::string Text(Engine::CName name) {
    if (name.IsNone()) return "None";
    Pool& pool = ThePool();
    {
        std::lock_guard lock(pool.mutex);
        auto found = pool.texts.find(name.hash);
        if (found != pool.texts.end()) return found->second;
    }
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(name.hash));
    return text;
}

}  // namespace ScriptVM::Names
