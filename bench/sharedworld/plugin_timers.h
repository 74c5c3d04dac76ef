#pragma once
// The plug-in's "RunLater" for benchmarks without the plug-in: the network game system's stand-in
// keeps each callback and `RunDueTimers` calls its script method "Call" once its delay has passed,
// as the plug-in runs them at the start of its frame. "OnGameThread" answers true, as the bench
// plays the game thread (the recording stand-in's false would send every door call round again).
namespace SharedWorldBench {

// On the network game system's stand-in class ("RunLater", "OnGameThread"), before the scripts
// load; once per process.
void AddPluginTimers();

// Calls the callbacks due after `seconds` more of the plug-in's clock; false when a call failed.
bool RunDueTimers(double seconds);

// Drops every waiting callback (a session's end).
void ClearTimers();

}  // namespace SharedWorldBench
