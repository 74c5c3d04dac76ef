#pragma once
// Start and stop of the networking library, only while the plug-in is active.
namespace Vantorel {

// True when the library started, or when the plug-in is not active (then it is not started).
// A failure logs "Could not initialize GameNetworkingSockets: <the library's text>".
bool InitNetworking();

// Stops voice, then the library, when the plug-in is active.
void ShutdownNetworking();

}  // namespace Vantorel
