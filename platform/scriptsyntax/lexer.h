#pragma once
// Splits a script text into tokens. Every problem becomes a diagnostic and lexing goes on past
// it, so one bad character does not hide the rest of the file; the result always ends with an
// End token.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scriptsyntax/diagnostic.h"
#include "platform/scriptsyntax/token.h"

namespace Reds {

bool IsKeyword(std::string_view word);

// `start` is the position of text[0] (an interpolated expression starts inside a line).
std::vector<Token> Lex(std::string_view text, const std::string& path, std::vector<Diagnostic>& diagnostics,
                       Position start = {});

}  // namespace Reds
