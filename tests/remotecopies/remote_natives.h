#pragma once
// The plug-in's natives that the remote sync looks copies up with, played by the stand-in world:
// "ResolveRemoteEntity" answers the world entity under that network id, "ParseHexTweakDBID" reads
// hexadecimal record ids (0 for anything else). For tests and benchmarks without the plug-in.
namespace RemoteCopies {

// On the network game system's stand-in class, before or after the scripts load.
void AddRemoteLookups();

}  // namespace RemoteCopies
