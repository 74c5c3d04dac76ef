#pragma once
// The plug-in's game-thread natives for tests and benchmarks that play the game thread, which the
// recording stand-in only answers with false: "OnGameThread" tells the process's main thread (the
// game thread they play) from any other, and, once taken over, "RunLater" queues its callbacks as
// the plug-in does (a null one is dropped) until the caller runs them on its own thread, all at
// once or as they come due on the queue's own clock. Both are added to the network game system
// before the scripts load; adding them again replaces them.
#include <cstddef>
#include <vector>

namespace ScriptFace {

void AddGameThreadCheck();
// Also empties the queue and sets its clock back to 0.
void TakeOverRunLater();
// The delays of the queued callbacks, in order.
std::vector<float> QueuedLaterDelays();
// The queued callbacks, each "Call"ed once on this thread, in order; how many ran.
size_t RunQueuedLater();
// Advances the queue's clock by `seconds` and "Call"s the callbacks due by then, in order, as the
// plug-in does at the start of its frame; false when a call did not run.
bool RunDueLater(double seconds);
// Drops what is still queued; before the engine stops.
void DropQueuedLater();
// Takes both natives off again (the class outlives a machine), once the scripts are unloaded.
void RemoveGameThreadNatives();

}  // namespace ScriptFace
