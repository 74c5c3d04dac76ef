#pragma once
// Where a finding is and how it reads: FILE:LINE:COL: error|warning|note: [tag] text. Lines and
// columns count from 1; a column counts code points, so a Cyrillic letter is one column.
#include <cstdint>
#include <string>
#include <vector>

namespace Reds {

struct Position {
    uint32_t line = 1;
    uint32_t column = 1;
    bool operator==(const Position&) const = default;
};

enum class Severity { Error, Warning, Note };  // a note explains and counts as neither

struct Diagnostic {
    std::string path;
    Position position;
    Severity severity = Severity::Error;
    std::string tag;  // the check that found it; empty for the parser's and the index's own
    std::string text;
};

// "FILE:LINE:COL: error: [tag] text", without a line end.
std::string FormatDiagnostic(const Diagnostic& diagnostic);

size_t CountErrors(const std::vector<Diagnostic>& diagnostics);

}  // namespace Reds
