#pragma once
// The texts of names. A name is only its hash, so the machine keeps the text of every name it
// makes from a text (literals, StringToName, the declarations' names) to give it back
// (NameToString, the engine-call records). Any thread.
#include <string>
#include <string_view>

#include "platform/engine/cname.h"

namespace ScriptVM::Names {

// The name of the text, whose text is kept from now on.
Engine::CName Add(std::string_view text);

// The kept text; "None" for the empty name; "0x" and the hash in hexadecimal for a name whose
// text was never kept.
std::string Text(Engine::CName name);

}  // namespace ScriptVM::Names
