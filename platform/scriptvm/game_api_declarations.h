#pragma once
// The game API's declaration files as a test machine loads them before its scripts, for tests of
// the engine's stand-ins through the game's own declarations (link vantorel_script_api).
#include <string>
#include <vector>

#include "platform/engine/script_api/script_api.h"
#include "platform/scriptvm/program.h"

namespace ScriptVM::Testing {

inline std::vector<SourceFile> GameApiDeclarations() {
    std::vector<SourceFile> files;
    for (const Engine::ScriptApi::EmbeddedFile& file : Engine::ScriptApi::Files()) {
        files.push_back({"<api>/" + std::string(file.name), std::string(file.text), true});
    }
    return files;
}

}  // namespace ScriptVM::Testing
