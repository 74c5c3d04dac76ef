#include "plugin/sync/remote_copies.h"

namespace Vantorel {

// The remote copy work fills this; until then no copy exists to follow its player.
void UpdateRemoteCopies(NetworkGameSystem&, float) {}

}  // namespace Vantorel
