#pragma once
// The copy drive's watch of one copy and of the local double, fed by each push: the per-second
// line (option copydrive_diag) and the jitter table vantorel_jitter.csv (option
// copydrive_diag_jitter), which sets the targets the game thread wrote beside the steps the
// engine took. Game thread.
#include <cstdint>

#include "plugin/sync/copydrive/controller.h"
#include "plugin/sync/copydrive/push.h"

namespace Vantorel {

// After `command` went to the copy's controller.
void WatchCopyDrivePush(uint64_t netId, const CopyDriveCommand& command, CopyController& controller);

// The jitter table is opened anew (in the table folder) at its next row.
void CloseJitterTable();

}  // namespace Vantorel
