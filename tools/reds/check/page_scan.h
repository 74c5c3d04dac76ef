#pragma once
// A light token scan of the pages' JavaScript: the calls send(, on(, off( and _emit( with the
// event named by their first argument. A first argument that is no plain string literal is a
// name built at run time. Comments, strings, template strings and regular expressions are
// skipped as wholes, so a call spelled inside them is not seen; method definitions of those
// names (send(event, data) { ... }) are not calls.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scriptsyntax/diagnostic.h"

namespace Reds {

struct PageCall {
    std::string function;              // "send", "on", "off" or "_emit"
    std::optional<std::string> event;  // none when built at run time
    Position position;                 // of the function name
};

std::vector<PageCall> ScanPageScript(std::string_view text);

}  // namespace Reds
