#pragma once
// Parses one script file of the language subset into its syntax tree. Any construct outside the
// subset is an error that names it, at the token where parsing stopped; the parser then goes on
// at the next ";" or "}", so one run reports every error of the file. It never crashes or loops,
// whatever the bytes.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scriptsyntax/ast.h"
#include "platform/scriptsyntax/diagnostic.h"

namespace Reds {

struct ParseResult {
    SourceModule module;
    std::vector<Diagnostic> diagnostics;
};

ParseResult ParseSource(const std::string& path, std::string_view text);

}  // namespace Reds
