#include "platform/scriptvm/names.h"

#include <cstdio>

#include "platform/engine/name_pool.h"

namespace ScriptVM::Names {

// The machine's names live in the engine's one pool, so that a name the plug-in or the engine made
// prints the same in a script, and the other way round.
Engine::CName Add(std::string_view text) { return Engine::NamePool::Add(text); }

std::string Text(Engine::CName name) {
    std::string text = Engine::NamePool::Text(name);
    if (!text.empty() || name.IsNone()) return text;
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(name.hash));
    return hex;
}

}  // namespace ScriptVM::Names
