#include "plugin/webui/shots.h"

namespace Shots {

// The screenshot work fills these; until then nothing is queued or taken.
void Request(const std::string&) {}

void RequestFromScript(const std::string&) {}

void Series(float, const std::string&) {}

void SeriesFromScript(float, const std::string&) {}

}  // namespace Shots
