#pragma once
// The plug-in's game-thread natives for the door and lift tests, which the recording stand-in
// only answers with false: "OnGameThread" tells the test's own thread from any other, and, once
// taken over, "RunLater" queues its callbacks as the plug-in does until the test runs them on its
// own thread. Both are added to the network game system before the scripts load, and taken off
// after the test.
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace SharedWorld {

void AddGameThreadCheck();
void TakeOverRunLater();
// The delays of the queued callbacks, in order.
std::vector<float> QueuedLaterDelays();
// The queued callbacks, each "Call"ed once on this thread, in order; how many ran.
size_t RunQueuedLater();
// Drops what is still queued; before the engine stops.
void DropQueuedLater();
// Takes both natives off again (the class outlives the test), once the scripts are unloaded.
void RemoveGameThreadNatives();

}  // namespace SharedWorld
