#pragma once
// Opening an address with the system's handler, detached: nothing waits and nothing is reported.
#include <string_view>

namespace app {

void open_address(std::string_view address);

}  // namespace app
