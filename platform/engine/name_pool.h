#pragma once
// The engine's pool of name texts: a name is only its hash (cname.h), so the engine keeps the
// text of every name it makes from a text, and logs and tables can print a name again. The type
// system's names are in it; anything else gets in through Add. Any thread.
#include <string>
#include <string_view>

#include "platform/engine/cname.h"

namespace Engine::NamePool {

// The name of the text, whose text is kept from now on.
CName Add(std::string_view text);

// The kept text of the name; "None" for the empty name, "" for a name whose text was never kept.
std::string Text(CName name);

}  // namespace Engine::NamePool
