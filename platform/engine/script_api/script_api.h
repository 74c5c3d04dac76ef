#pragma once
// The game-API declaration files: the classes, structs, enums and functions of the game and
// of Codeware that the game-side scripts use, declared as natives in the script language, one
// file per area. They never ship in the bundle; the build embeds them into the tools that read
// scripts (the contract checker and the stand-in game), which parse them before the scripts.
#include <span>
#include <string_view>

namespace Engine::ScriptApi {

struct EmbeddedFile {
    std::string_view name;  // "core.reds"
    std::string_view text;
};

std::span<const EmbeddedFile> Files();

}  // namespace Engine::ScriptApi
