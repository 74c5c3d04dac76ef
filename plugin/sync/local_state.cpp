#include "plugin/sync/local_state.h"

namespace Vantorel {

// The local state sampling work fills this; until then the local player's state is not sent.
void SampleLocalState(NetworkGameSystem&, float) {}

// The local sampler fills this; until then there is no local player to report.
bool GetLocalPlayerTransform(NetworkGameSystem&, double&, double&, double&, double&, double&, uint8_t&, uint8_t&,
                             uint64_t&) {
    return false;
}

}  // namespace Vantorel
