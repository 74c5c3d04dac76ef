#include "plugin/sync/local_state.h"

namespace Vantorel {

// The local state sampling work fills this; until then the local player's state is not sent.
void SampleLocalState(NetworkGameSystem&, float) {}

}  // namespace Vantorel
