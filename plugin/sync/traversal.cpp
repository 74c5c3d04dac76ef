#include "plugin/sync/traversal.h"

namespace Vantorel {

// The traversal work fills this; until then a remote player's traversal line is not carried out.
void HandleTraversalLine(NetworkGameSystem&, std::string_view) {}

}  // namespace Vantorel
