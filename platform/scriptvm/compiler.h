#pragma once
// Compiles a script function's body into nodes: resolves every name (locals, fields, methods,
// globals, built-ins, types), checks every type by the language's rules (no conversion but
// Cast<T> and the built-ins; an integer literal takes any numeric type the context asks for;
// references convert to their bases and between strong and weak) and lays out the slots.
// A compile error names its position; the function (and so its file) does not load.
#include <string>
#include <vector>

#include "platform/scriptvm/program.h"
#include "platform/scriptvm/runtime.h"
#include "platform/scriptsyntax/index.h"

namespace ScriptVM {

struct CompileError {
    Reds::Position position;
    std::string text;
};

// The program's names as the compiler resolves them.
class ProgramNames {
public:
    ProgramNames(Program& program, const Reds::DeclarationIndex& index) : program(program), index(index) {}

    // The type written in a declaration or body (resolved by the index); throws when none.
    const Ty* TypeOf(const Reds::TypeRef& ref);
    // A class, struct, enumeration or global function by a name written in `file`.
    ClassInfo* Class(std::string_view name, const Reds::SourceModule& file);
    StructInfo* Struct(std::string_view name, const Reds::SourceModule& file);
    EnumInfo* Enum(std::string_view name, const Reds::SourceModule& file);
    FunctionInfo* Global(std::string_view name, const Reds::SourceModule& file);

    Program& program;
    const Reds::DeclarationIndex& index;
};

// Compiles the body of `function` (a script body with its declaration); throws CompileError.
void CompileBody(ProgramNames& names, FunctionInfo& function, const Reds::SourceModule& file);

}  // namespace ScriptVM
