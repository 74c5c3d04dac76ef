#pragma once
// Whether a function body can end without a `return`, by the usual rules of reachability: a
// statement that cannot complete normally ends its block. `return` never completes; `break`
// and `continue` leave to their loop or switch; an if completes when either branch does (one
// without else always); `while true` completes only through a `break` of its own; any other
// loop completes; a switch completes without a `default`, through a `break` of its own, or when
// its last clause's body (where every case falls through to) completes. A function with a
// result whose body can complete normally is a load error.
#include "platform/scriptsyntax/ast.h"

namespace ScriptVM {

bool CanCompleteNormally(const Reds::Block& body);

}  // namespace ScriptVM
