#include "plugin/sync/copy_drive.h"

namespace Vantorel {

// The copy drive controller work fills this; until then the engine scheme is not there, and
// every copy falls back to its AI, as without the engine's functions.
bool DriveCopy(NetworkGameSystem&, uint64_t, RemotePlayerRecord&, const Engine::Handle<Engine::IScriptable>&, uint64_t,
               const SampledState&, Engine::Vector4, double, float) {
    return false;
}

}  // namespace Vantorel
