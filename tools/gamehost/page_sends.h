#pragma once
// A message sent as the in-game page sends it, for the stand-in game's scripted player: the
// browser runtime that the plug-in loaded carries it to the plug-in the way its page's bridge
// does (the fake backend as the main frame's "vtl_send", Chromium through the page's own
// window.vantorel.send).
#include <filesystem>
#include <string>

namespace GameHost {

// False when the runtime is not loaded or has no page.
bool SendAsPage(const std::filesystem::path& runtimeLibrary, const std::string& event, const std::string& data);

}  // namespace GameHost
