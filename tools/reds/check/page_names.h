#pragma once
// The page bridge's rules for the name of a message from a page: reserved names of the bridge,
// script-resource messages "lua:<resource>:<event>", server commands "srv:<name>" and
// commands of the listed groups "<group>:<action>". Lengths count bytes; letters and digits
// are ASCII only.
#include <string>
#include <string_view>

#include "tools/reds/check/contract.h"

namespace Reds {

// Why the plug-in refuses a page message of that name; empty when it lets the name through.
std::string PageNameRefusal(std::string_view name, const Contract& contract);

}  // namespace Reds
