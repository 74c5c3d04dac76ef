#pragma once
// Builds a program from the indexed files: every declaration becomes a class, struct, enum,
// field or function of the program, bound to the engine's own where the engine has it. A native
// the engine lacks becomes recording when the declaration files declare it (or, when asked, the
// game's scripts); a native that the game's scripts declare must be registered with the same
// types. Then every script body compiles. Each problem is a diagnostic of its file; nothing of
// the engine changes here (commit.h does that).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scriptvm/program.h"
#include "platform/scriptsyntax/index.h"

namespace ScriptVM {

struct Problem {
    const SourceFile* file;
    Reds::Position position;
    std::string text;
};

struct BindOptions {
    bool recordMissingNatives = false;  // the game's scripts' natives record too
};

std::unique_ptr<Program> BuildProgram(const Reds::DeclarationIndex& index,
                                      const std::map<const Reds::SourceModule*, const SourceFile*>& sources,
                                      const BindOptions& options, std::vector<Problem>& problems);

}  // namespace ScriptVM
