#include "plugin/sync/local_double.h"

namespace Vantorel {

// The local double work fills these; until then there is no double to drive.
bool DriveDouble(NetworkGameSystem&, const Engine::Handle<Engine::IScriptable>&, Engine::Vector4, float, float, int32_t,
                 int32_t) {
    return false;
}

void OwnTraversal(NetworkGameSystem&, const Engine::String&) {}

void ForgetDoubleEntity(NetworkGameSystem&) {}

}  // namespace Vantorel
