/*
 * Writes diagnostics about the commands pushed to copies: a log line about once a second, and a
 * CSV table with rows for each push. WatchCopyDrivePush is the entry and runs either part when its
 * option is on, for the double and for one other copy. Counters and the previous row live in the
 * controller's push memory, so each copy has its own, while the table and the chosen copies are
 * shared by the process. CloseJitterTable ends the table, and a later push can open it again.
 */
#include "plugin/sync/copydrive/watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/win/clock.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/sync/common/diagnostic_table.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/locomotion_diagnostics.h"

namespace Vantorel {
namespace {

constexpr uint64_t kLineMs = 1000;
constexpr char kJitterName[] = "vantorel_jitter.csv";
constexpr char kJitterHeader[] =
    "row,who,ms,tx,ty,ex,ey,along_body,along_target,gap,style,action,clip_time,clip_length,phase,d_phase,play,delay,"
    "speed,step_dx,step_dy,step_dt,tick_tx,tick_ty\n";

// Game thread only. The watched copies stay the same for the process, even after they leave.
struct Watch {
    // For both copies 0 means that none has been chosen yet.
    uint64_t lineCopy = 0;
    uint64_t jitterCopy = 0;
    DiagnosticTable jitter;
    bool jitterFailed = false;
    // As large as the ring, so one Take can hand over all it holds.
    JitterValues steps[JitterRing::kSize];
};

Watch& TheWatch() {
    // Allocated once and never deleted, so no destructor runs for it at process exit.
    static auto* watch = new Watch();
    return *watch;
}

// The copy that a watch follows besides the double: the first one pushed while it is on.
bool Watched(uint64_t& watched, uint64_t netId) {
    if (netId == kDoubleKey) return true;
    if (watched == 0) watched = netId;
    return watched == netId;
}

void CountPush(PushMemory& m, const CopyDriveCommand& c) {
    // A negative style or action means there was no push before, so the first one is not counted
    // as a change.
    if (c.style != m.diagStyle && m.diagStyle >= 0) ++m.styleChanges;
    if (c.action != m.diagAction && m.diagAction >= 0) ++m.actionChanges;
    m.diagStyle = c.style;
    m.diagAction = c.action;
    m.minSpeed = std::min(m.minSpeed, c.speed);
    m.maxSpeed = std::max(m.maxSpeed, c.speed);
}

void PerSecondLine(uint64_t netId, const CopyDriveCommand& c, CopyController& controller) {
    PushMemory& m = controller.push;
    CountPush(m, c);
    uint64_t now = Win::GetTickCount64();
    // The first push only starts the clock. Later ones keep counting until a second has passed,
    // and as the line waits for a push, its period can be longer than that.
    if (m.diagLineMs == 0) m.diagLineMs = now;
    if (now - m.diagLineMs < kLineMs) return;
    m.diagLineMs = now;
    // The exchange reads and clears the resets in one atomic step, so one counted in between is
    // not lost.
    Log::Info("[locodiag] %s: style %d action %d clip %.*s %.2f/%.2f s, per second: style changes %d, action changes %d, "
              "time resets %u, speed %.2f..%.2f",
              netId == kDoubleKey ? "double" : "copy", c.style, c.action, static_cast<int>(m.clipName.size()),
              m.clipName.data(), static_cast<double>(controller.clipTimeSent.load(std::memory_order_relaxed)),
              static_cast<double>(m.keptLength), m.styleChanges, m.actionChanges, controller.timeResets.exchange(0),
              static_cast<double>(m.minSpeed), static_cast<double>(m.maxSpeed));
    m.styleChanges = m.actionChanges = 0;
    // Higher than real speeds, so the next push sets the minimum.
    m.minSpeed = 1e9f;
    m.maxSpeed = 0;
}

// Writes S rows, which share the header with the F rows. The columns from along_body to speed stay
// empty, so the step values line up under step_dx and the ones after it.
void StepRows(DiagnosticTable& table, const char* who, CopyController& controller, JitterValues* steps) {
    uint32_t count = controller.jitter.Take(steps);
    for (uint32_t i = 0; i < count; ++i) {
        const JitterValues& v = steps[i];
        char row[300];
        std::snprintf(row, sizeof row, "S,%s,%.2f,%.4f,%.4f,%.4f,%.4f,,,,,,,,,,,,,%.4f,%.4f,%.4f,%.4f,%.4f\n", who, v.ms, v.tx,
                      v.ty, v.ex, v.ey, v.dx, v.dy, v.dt, v.tickX, v.tickY);
        table.Append(row);
    }
}

void FrameRow(DiagnosticTable& table, const char* who, const CopyDriveCommand& c, CopyController& controller) {
    PushMemory& m = controller.push;
    EntityPlace entity{c.x, c.y, c.z, 0};  // the target's when the entity cannot be read
    const void* component = controller.owner;
    // The owner is read through the component only once that has passed as an engine object of
    // sufficient size.
    if (IsEngineObject(component, Layout::kMoveComponentSize)) {
        ReadEntityPlace(FieldAt<const void*>(component, Layout::kMoveComponentOwner), entity);
    }
    float targetDx = c.x - m.rowTx, targetDy = c.y - m.rowTy;
    float alongTarget = m.haveRow ? std::hypot(targetDx, targetDy) : 0;
    float alongBody = 0;
    // Below this the target has hardly moved, and dividing by the distance would blow up noise, so
    // the body's share stays 0.
    if (m.haveRow && alongTarget > 0.0005f) {
        // The body's movement projected onto the target's: if the target went 0.1 along x and the
        // body 0.08 along x and 0.03 along y, the result is 0.08. It is negative when the body
        // moves backward.
        alongBody = ((entity.x - m.rowEx) * targetDx + (entity.y - m.rowEy) * targetDy) / alongTarget;
    }
    float clipTime = controller.clipTimeSent.load(std::memory_order_relaxed);
    float length = m.keptLength > 0.05f ? m.keptLength : 0;
    // The sent time can run past the clip's length, so it is wrapped: 2.5 s in a clip of 1.2 s is
    // 0.1 s in, a phase of about 0.083. With no usable length the phase is 0.
    float phase = length > 0 ? std::fmod(clipTime, length) / length : 0;
    // A loop shows as a large negative step, such as -0.9 when going from 0.95 to 0.05.
    float dPhase = m.haveRow ? phase - m.rowPhase : 0;
    char row[400];
    std::snprintf(row, sizeof row,
                  "F,%s,%.2f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%d,%d,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.3f,%.4f,%.4f,%.2f,,\n",
                  who, PerfMilliseconds(), c.x, c.y, entity.x, entity.y, alongBody, alongTarget,
                  std::hypot(c.x - entity.x, c.y - entity.y), c.style, c.action, clipTime, length, phase, dPhase,
                  c.sampleTime, c.delay, c.speed, controller.probeX.load(std::memory_order_relaxed),
                  controller.probeY.load(std::memory_order_relaxed), controller.probeMs.load(std::memory_order_relaxed));
    table.Append(row);
    // Stored only after the row is written, as the differences above need the values of the
    // previous row.
    m.haveRow = true;
    m.rowEx = entity.x;
    m.rowEy = entity.y;
    m.rowTx = c.x;
    m.rowTy = c.y;
    m.rowPhase = phase;
}

void JitterRows(Watch& watch, uint64_t netId, const CopyDriveCommand& c, CopyController& controller) {
    auto chosen = static_cast<uint64_t>(GetOption("copydrive_diag_copy", 0));
    // A copy named by the option replaces the automatic choice at each push. Setting the option
    // back to 0 keeps the last one named.
    if (chosen != 0) watch.jitterCopy = chosen;
    if (!Watched(watch.jitterCopy, netId)) return;
    // A failed opening is remembered, so it is not tried again on each push until CloseJitterTable
    // clears the mark.
    if (!watch.jitter.IsOpen() && !watch.jitterFailed) {
        watch.jitterFailed = !watch.jitter.Open(CopyDriveTableFolder(), kJitterName, kJitterHeader);
    }
    if (!watch.jitter.IsOpen()) return;
    const char* who = netId == kDoubleKey ? "double" : "copy";
    // The steps go before the frame's own row, and the flush puts both out with each push.
    StepRows(watch.jitter, who, controller, watch.steps);
    FrameRow(watch.jitter, who, c, controller);
    watch.jitter.Flush();
}

}  // namespace

void WatchCopyDrivePush(uint64_t netId, const CopyDriveCommand& command, CopyController& controller) {
    const OptionsRecord& o = Options();
    Watch& watch = TheWatch();
    // The option is tested first, so a copy is chosen only while its watch is on. The two parts
    // choose separately and can follow different copies.
    if (o.copydrive_diag && Watched(watch.lineCopy, netId)) PerSecondLine(netId, command, controller);
    if (o.copydrive_diag_jitter) JitterRows(watch, netId, command, controller);
}

void CloseJitterTable() {
    Watch& watch = TheWatch();
    watch.jitter.Close();
    watch.jitterFailed = false;
}

}  // namespace Vantorel
