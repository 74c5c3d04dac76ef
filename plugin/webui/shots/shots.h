#pragma once
// Screenshots of the game's picture, asked for by the server, the scripts and the debug views.
#include <string>
#include <vector>

namespace Shots {

// Only while the plug-in is active: queues one screenshot with the tag (at most 16 wait).
void Request(const std::string& tag);
void RequestFromScript(const std::string& label);
// The waiting requests' tags, oldest first; the queue is left empty.
std::vector<std::string> TakeRequests();
// A screenshot every `interval` seconds (at least 0.5); 0, less or not a number stops the series.
// An empty tag means "series".
void Series(float interval, const std::string& tag);
void SeriesFromScript(float interval, const std::string& label);

}  // namespace Shots
