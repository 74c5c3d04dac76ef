#pragma once
// The web interface's boot log, boot.log in the plug-in folder: one line per event, each with
// the local time ("%02d:%02d:%02d.%03d "). Any thread may write; a line that cannot be written is
// lost silently.
#include <string>
#include <string_view>

namespace WebUI {

void BootLog(std::string_view text);

// The plug-in folder as a Windows text: the folder of the module that holds the plug-in's code.
std::string PluginFolder();

#ifndef VANTOREL_RELEASE
// Tests that link the web interface into their own program name the plug-in folder; empty
// restores the module's folder.
void SetPluginFolderForTesting(std::string folder);
#endif

}  // namespace WebUI
