/*
 * Formats findings as single lines and counts those that are errors.
 */
#include "platform/scriptsyntax/diagnostic.h"

namespace Reds {

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
    std::string line = diagnostic.path + ":" + std::to_string(diagnostic.position.line) + ":" +
                       std::to_string(diagnostic.position.column) + ": ";
    switch (diagnostic.severity) {
        case Severity::Error: line += "error: "; break;
        case Severity::Warning: line += "warning: "; break;
        case Severity::Note: line += "note: "; break;
    }
    // Without a tag the brackets are left out too, so the text follows the severity directly.
    if (!diagnostic.tag.empty()) line += "[" + diagnostic.tag + "] ";
    return line + diagnostic.text;
}

size_t CountErrors(const std::vector<Diagnostic>& diagnostics) {
    size_t errors = 0;
    // The comparison adds 1 for an error and 0 for a warning or note.
    for (const Diagnostic& diagnostic : diagnostics) errors += diagnostic.severity == Severity::Error;
    return errors;
}

}  // namespace Reds
