#pragma once
// Which shot the capture takes next (render thread), under the shots lock.
#include <cstdint>
#include <optional>
#include <string>

namespace Shots {

// The tag of the shot due at `nowNs` (steady clock), which is then counted as taken; none while
// the last capture is 500 ms or less ago, or when nothing waits and no series is due.
std::optional<std::string> TakeDueTag(int64_t nowNs);

}  // namespace Shots
