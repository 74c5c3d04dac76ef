#pragma once
// The server statuses of every configured project, queried side by side.
#include <string>

#include "launcher/app/json.h"

namespace app {

// The status of one project; the body of each of server_all's threads.
util::Json server_all_worker(const std::string& project_id);

// One status per project of the configuration, in its order, each from a thread of its own that
// was started before any is waited for; null in the place of a worker that failed. Throws when a
// thread cannot be started: the workers already started run on and their results are dropped.
util::Json server_all();

}  // namespace app
