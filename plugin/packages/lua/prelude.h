#pragma once
// The prelude: Lua text built into the plug-in. Run once per resource with the core table, it
// hardens the standard globals, publishes the script interface and returns the dispatcher.
#include <string_view>

namespace Vantorel::Scripting {

extern const std::string_view kPreludeText;

}  // namespace Vantorel::Scripting
