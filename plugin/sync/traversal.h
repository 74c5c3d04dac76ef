#pragma once
// Traversal of remote players: climbs, vaults and jumps that the server reports as "TRV|" lines.
#include <string_view>

namespace Vantorel {

class NetworkGameSystem;

// One whole "TRV|" sync line (game thread, from the dispatch).
void HandleTraversalLine(NetworkGameSystem& system, std::string_view line);

}  // namespace Vantorel
