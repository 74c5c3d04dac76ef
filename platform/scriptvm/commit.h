#pragma once
// Puts a checked program into the engine's type system: the scripts' enumerations, structs and
// classes (the recording ones too) with their fields, and every function the program defines,
// each replacing one of its name: a script body runs the machine, a recording member records.
// Replacements go in first, then wrappers in file order, each around what the class has then.
// Everything the commit changes in the engine's own classes and globals it notes, so that the
// machine can put the engine back as it was.
#include <functional>
#include <vector>

#include "platform/engine/function.h"
#include "platform/scriptvm/program.h"

namespace ScriptVM {

class Recorder;

// What a commit changed in classes and globals that outlive it, to be put back in reverse.
class EngineChanges {
public:
    void NoteMember(Engine::Class* owner, bool isStatic, Engine::CName name, Engine::Function* previous);
    void NoteGlobal(Engine::CName name, Engine::Function* previous);
    // The machine's own script classes: their functions go when the machine does.
    void NoteScriptClass(Engine::Class* cls);
    void Revert();

private:
    std::vector<std::function<void()>> undo_;
};

struct CommitContext {
    Recorder& recorder;
    EngineChanges& changes;
    // The body of every script function: runs it in the machine.
    std::function<Engine::ScriptBody(const FunctionInfo&)> makeBody;
};

void CommitProgram(Program& program, const CommitContext& context);

}  // namespace ScriptVM
