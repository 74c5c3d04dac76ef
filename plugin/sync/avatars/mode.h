#pragma once
// The avatar mode: one process-wide word that says how remote players' bodies are built
// ("parts", "look", "photomode", "vbody", "npc" or "plain"). Chosen once, at first use, from the
// command line ("--vantorel-avatars=<mode>", then "--vantorel-vpuppets" for "vbody") and the
// plug-in folder's vantorel.ini (a line "avatars=<mode>"), else "parts".
#include <string>
#include <string_view>

namespace Vantorel {

// Exactly one of the six modes (case and length as written).
bool IsValidAvatarMode(std::string_view mode);

// The first rule that yields a valid mode wins: the command-line option, a line of the ini file
// (a Windows path; blanks, tabs and carriage returns are removed from each line first), the
// vpuppets switch, then "parts".
std::string ResolveAvatarMode(std::string_view commandLine, const std::string& iniFile);

// Resolved from the process's command line and the plug-in's vantorel.ini at the first call
// (any thread), and kept for the process.
const std::string& CachedAvatarMode();

// Remote players with a profile spawn as the player character: modes "vbody", "photomode",
// "parts" and "look".
bool VPuppetsEnabled();

}  // namespace Vantorel
