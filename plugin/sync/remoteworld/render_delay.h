#pragma once
// How far behind the server's time a remote player's copy is shown: a target from its history's
// send interval, arrival delay and jitter (in strict mode a short one, 0.075 to 0.18 s plus the
// arrival delay; otherwise the options' number of intervals within sync_delay_min and
// sync_delay_max), which the copy's delay follows at 0.15 s per second. Pure; game thread.
#include "plugin/sync/copydrive/remote_player_record.h"

namespace Vantorel {

double RenderDelayTarget(const SnapshotBuffer& history, bool strict);

// Moves the record's delay toward the target; a record without a smoothed delay takes the target
// at once, and keeps it as smoothed once its history holds 3 snapshots.
void FollowRenderDelay(RemotePlayerRecord& record, double target, float dt);

}  // namespace Vantorel
