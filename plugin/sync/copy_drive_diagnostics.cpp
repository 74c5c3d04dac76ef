#include "plugin/sync/copy_drive_diagnostics.h"

namespace Vantorel {

// The copy drive diagnostics work fills these; until then there is no probe and nothing to write.
void SetProbeActive(bool) {}

void WriteLocoDiag(double, const Engine::Handle<Engine::IScriptable>&, int32_t) {}

void WriteLocoCsv(double) {}

}  // namespace Vantorel
