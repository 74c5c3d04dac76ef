#pragma once
// One temporary machine for the overlay test program: an active command line with the shots
// folder "C:\my shots", the plug-in folder "C:\plugin\" for options, the steady clock driven for
// the whole program (the shots keep their distance from the last capture, and the overlay's
// timeline runs on the tick count) and the plug-in loader played in-process for the detours.
#include <filesystem>
#include <string>

namespace OverlayTesting {

// The host folder of the machine's drive C:.
std::filesystem::path DriveC();
std::filesystem::path ShotsHostFolder();

// Writes the plug-in's vantorel.ini with these lines and loads the options from it.
void UseOptions(const std::string& iniText);

}  // namespace OverlayTesting
