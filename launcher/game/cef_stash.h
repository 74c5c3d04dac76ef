#pragma once
// The browser runtime between sessions: it lives in the stash "_vantorel_cache\cef" of the game
// folder and moves into the plug-in's folder while the bundle is in place, so that removing the
// plug-in's folder never throws away the download.
#include <string>
#include <string_view>

#include "launcher/app/result.h"

namespace projection {

std::string cef_stash_dir(std::string_view game);   // G\_vantorel_cache\cef
std::string own_plugin_dir(std::string_view game);  // G\red4ext\plugins\VantorelMP\cef

// Moves the runtime from the plug-in's folder into the stash, replacing an older stash; nothing
// to do when the plug-in's folder holds no runtime. The first step's error.
util::Status stash_cef(std::string_view game);

// Moves the stash back into the plug-in's folder when the stash exists and the folder does not.
util::Status unstash_cef(std::string_view game);

}  // namespace projection
