#pragma once
// The game records that avatar templates need, cloned from the game's own: a clone takes every
// flat of its source but the template, and the template of its avatar file instead. Once per
// process, in the avatar mode's rows. Game thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace Vantorel {

// Clones the source record into the target with the template; true when the target exists
// afterwards (also when it existed before). Logs the clone, or a missing source.
bool CloneAvatarRecord(std::string_view source, std::string_view target, std::string_view templatePath);

// The clones of the avatar mode (at the first render set update of the process; later calls do
// nothing). The look mode's layer and ITP rows wait for their templates, which the animation
// layer checks: the two checks are asked in that mode only.
void CloneAvatarRecordsOnce(bool (*layerTemplatesReady)(), bool (*itpTemplatesReady)());

// Whether the options file (a Windows path) has a line beginning with exactly "avatarbench=1".
bool AvatarBenchIn(const std::string& iniFile);
// The same for the plug-in folder's vantorel.ini, read once for the process.
bool ReadAvatarBench();

}  // namespace Vantorel
