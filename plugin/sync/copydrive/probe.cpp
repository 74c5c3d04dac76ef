// The send-block probe: every locomotion block any controller hands the engine, recorded on the
// engine thread that sends it (unchanged repeats thinned out), and written out on the game thread
// as rows of vantorel_loco.csv, or as B rows of the locomotion diagnostics while they run (with
// the place of an engine controller's entity). Costs one flag test per block while off.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/name_pool.h"
#include "platform/win/clock.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/sync/common/diagnostic_table.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/locomotion_diagnostics.h"
#include "plugin/sync/copydrive/watch.h"

namespace Vantorel {
namespace {

using SendBlockFn = bool(ENGINE_CALL*)(void* driver, const void* block);

// Bounds the queue's memory: blocks that arrive while this many wait are dropped until the game
// thread takes the queue.
constexpr size_t kPendingLimit = 20000;
constexpr uint64_t kDriverOffset = 0x48;  // of the driver in its controller
constexpr uint64_t kControllerOwner = 0x10;
constexpr uint64_t kKeptEntityOffset = 0x18;
constexpr uint32_t kRepeatMs = 250;
constexpr uint32_t kRepeatMsDiagnostics = 90;
constexpr char kTableName[] = "vantorel_loco.csv";
// These 17 columns stand in the order of WriteRow's format string, so the two have to change
// together.
constexpr char kTableHeader[] =
    "clock,tick,entity,driver,name,style,action,speed,start_angle,playback,curvature,incline,delta_z,stairs,"
    "ground_angle,foot_scale,wrappers\n";

struct ProbeRecord {
    uint32_t tick = 0;
    uint64_t entity = 0;
    const void* driver = nullptr;
    LocomotionBlock block{};
    // False while x, y and z hold no usable position, so that zeros there are not taken for the
    // origin.
    bool placed = false;
    float x = 0, y = 0, z = 0;
    double ms = 0;
};

// The fields the repeat test compares, kept per driver. Speed, curvature and the like are left
// out, so a change in them alone waits for the repeat interval.
struct LastBlock {
    uint32_t tick = 0;
    int32_t style = 0, action = 0;
    uint8_t stairs = 0, wrappers = 0;
    float startAngle = 0;
};

// The hook reads the atomics on engine threads, and the mutex guards pending and last. The table,
// its failure flag and the folder are used without the lock, so they must stay on the game thread.
struct Probe {
    std::atomic<SendBlockFn> original{nullptr};
    std::atomic<bool> attached{false};
    std::atomic<bool> active{false};
    std::mutex mutex;
    std::vector<ProbeRecord> pending;
    std::unordered_map<const void*, LastBlock> last;
    DiagnosticTable table;  // game thread
    bool tableFailed = false;
    std::string folder;  // of the tables; the plug-in's folder when empty
};

Probe& TheProbe() {
    static auto* probe = new Probe();  // engine threads may send blocks while the process ends
    return *probe;
}

// A start angle within 1 degree counts as the same: 10 and 10.9 match, 10 and 11.5 do not. A NaN
// angle fails the comparison and so counts as a change.
bool Unchanged(const LastBlock& last, const LocomotionBlock& b) {
    return last.style == b.style && last.action == b.action && last.stairs == b.stairs && last.wrappers == b.wrappers &&
           std::fabs(last.startAngle - b.startAngle) <= 1;
}

const uint8_t* ControllerOf(const void* driver) { return static_cast<const uint8_t*>(driver) - kDriverOffset; }

// The controller can be of any type, so the bytes are checked before they are read; 0 stands for
// an unknown entity.
uint64_t KeptEntityId(const void* driver) {
    const uint8_t* controller = ControllerOf(driver);
    if (!IsReadableMemory(controller + kKeptEntityOffset, sizeof(uint64_t))) return 0;
    uint64_t id;
    std::memcpy(&id, controller + kKeptEntityOffset, sizeof id);
    return id;
}

// The place of an engine controller's entity, through its owner move component; the plug-in's
// own controllers (their table outside the game module) give none.
void ReadControllerPlace(ProbeRecord& r) {
    const uint8_t* controller = ControllerOf(r.driver);
    // Each early return from here on leaves placed false and the coordinates zero.
    if (IsCopyController(controller) || !IsEngineObject(controller, kControllerOwner + sizeof(void*))) return;
    const void* component = FieldAt<const void*>(controller, kControllerOwner);
    if (!IsEngineObject(component, Layout::kMoveComponentSize)) return;
    EntityPlace place;
    if (!ReadEntityPlace(FieldAt<const void*>(component, Layout::kMoveComponentOwner), place)) return;
    r.x = place.x;
    r.y = place.y;
    r.z = place.z;
    r.placed = std::isfinite(place.x) && std::isfinite(place.y) && std::isfinite(place.z);
}

void Record(Probe& probe, void* driver, const LocomotionBlock& block) {
    auto tick = static_cast<uint32_t>(Win::GetTickCount64());
    bool diagnostics = LocoDiagnostics().active.load(std::memory_order_relaxed);
    uint32_t repeat = diagnostics ? kRepeatMsDiagnostics : kRepeatMs;
    std::lock_guard lock(probe.mutex);
    // A driver seen for the first time gets an empty entry; fresh keeps the block from being
    // compared with it.
    auto [last, fresh] = probe.last.try_emplace(driver);
    // The unsigned subtraction stays right when the 32-bit tick wraps. With a repeat of 250, an
    // equal block is skipped at an age of 250 ms and recorded at 251 ms.
    if (!fresh && Unchanged(last->second, block) && tick - last->second.tick <= repeat) return;
    if (probe.pending.size() < kPendingLimit) {
        ProbeRecord& r = probe.pending.emplace_back();
        r = {tick, KeptEntityId(driver), driver, block, false, 0, 0, 0, PerfMilliseconds()};
        if (diagnostics) ReadControllerPlace(r);
    }
    // Reached also when the queue was full, so a dropped block still counts as the last one.
    // Skipped repeats return earlier, so the interval runs from the last block let through, not
    // from the last one sent.
    last->second = {tick, block.style, block.action, block.stairs, block.wrappers, block.startAngle};
}

bool ENGINE_CALL SendBlockProbe(void* driver, const void* block) {
    Probe& probe = TheProbe();
    SendBlockFn original = probe.original.load();
    // Relaxed order is enough because the flag publishes no other data; a switch may merely take
    // effect a few blocks late.
    if (probe.active.load(std::memory_order_relaxed) && driver && block &&
        IsReadableMemory(block, sizeof(LocomotionBlock))) {
        LocomotionBlock values;
        std::memcpy(&values, block, sizeof values);
        Record(probe, driver, values);
    }
    return original(driver, block);
}

const char* Who(const ProbeRecord& r) {
    // Without the zero test, a block of unknown entity would pass for the player while the stored
    // id is 0.
    if (r.entity != 0 && r.entity == LocoDiagnostics().entityId.load()) return "player";
    return r.block.controllerName == CopyControllerNameHash() ? "copy" : "npc";
}

// Each row carries the time at which its block was recorded, while WriteRow puts the time of the
// write first.
void WriteDiagnosticsRow(DiagnosticTable& table, const ProbeRecord& r) {
    const LocomotionBlock& b = r.block;
    char row[400];
    std::snprintf(row, sizeof row,
                  "B,%.1f,%p,%s,%s,%d,%d,%.3f,%.1f,%.3f,%.3f,%.3f,%.3f,%d,%.2f,%.3f,%d,%d,%.3f,%.3f,%.3f\n", r.ms, r.driver,
                  Who(r), Engine::NamePool::Text(Engine::CName{b.controllerName}).c_str(), b.style, b.action, b.speed,
                  b.startAngle, b.playback, b.curvature, b.incline, b.deltaZ, b.stairs, b.groundAngle, b.footScale,
                  b.wrappers, r.placed, r.x, r.y, r.z);
    table.Append(row);
}

void WriteRow(DiagnosticTable& table, double clock, const ProbeRecord& r) {
    const LocomotionBlock& b = r.block;
    char row[400];
    std::snprintf(row, sizeof row, "%.2f,%u,%llu,%p,%s,%d,%d,%.3f,%.1f,%.3f,%.3f,%.3f,%.3f,%d,%.2f,%.2f,%d\n", clock,
                  r.tick, static_cast<unsigned long long>(r.entity), r.driver,
                  Engine::NamePool::Text(Engine::CName{b.controllerName}).c_str(), b.style, b.action, b.speed, b.startAngle,
                  b.playback, b.curvature, b.incline, b.deltaZ, b.stairs, b.groundAngle, b.footScale, b.wrappers);
    table.Append(row);
}

}  // namespace

bool AttachLocomotionProbeHook() {
    static std::optional<bool> kept;  // attached once at load, on the game thread
    if (kept) return *kept;
    Probe& probe = TheProbe();
    // Set before the first check, so that a failed attempt is remembered too and later calls
    // return false without trying again.
    kept = false;
    if (!CopyDriveEngineReady()) return false;
    void* sendBlock = reinterpret_cast<void*>(CopyDriverFunctions().sendBlock);
    void* original = nullptr;
    // Room for the whole limit up front keeps engine threads from growing the vector while they
    // hold the lock.
    probe.pending.reserve(kPendingLimit);
    kept = sendBlock && AttachDetour(sendBlock, reinterpret_cast<void*>(&SendBlockProbe), &original) && original;
    if (*kept) probe.original = reinterpret_cast<SendBlockFn>(original);
    probe.attached = *kept;
    Log::Info("[copydrive] locomotion probe hook %s", *kept ? "attached" : "FAILED");
    return *kept;
}

void SetCopyDriveTableFolder(const std::string& folder) {
    Probe& probe = TheProbe();
    // Closing the tables makes the next write open them in the new folder, and clearing the
    // failure flag below allows a new attempt there.
    probe.table.Close();
    CloseLocoDiagTable();
    CloseJitterTable();
    probe.tableFailed = false;
    probe.folder = folder;
}

std::string CopyDriveTableFolder() {
    Probe& probe = TheProbe();
    return probe.folder.empty() ? PluginDirectory() : probe.folder;
}

void SetProbeActive(bool probeOption) {
    Probe& probe = TheProbe();
    bool diagnostics = LocoDiagnostics().active.load();
    probe.active.store(probe.attached.load() && (probeOption || diagnostics), std::memory_order_relaxed);
}

void WriteLocoCsv(double clock) {
    Probe& probe = TheProbe();
    if (!probe.attached.load()) return;
    std::vector<ProbeRecord> records;
    {
        std::lock_guard lock(probe.mutex);
        if (probe.pending.empty()) return;
        // The swap leaves this empty but reserved buffer with the probe, so the next records need
        // no allocation.
        records.reserve(kPendingLimit);
        records.swap(probe.pending);
    }
    if (LocoDiagnostics().active.load()) {
        DiagnosticTable* diagnostics = LocoDiagTable();
        // The records have already left the queue, so without a table they are discarded instead
        // of piling up.
        if (!diagnostics) return;
        for (const ProbeRecord& record : records) WriteDiagnosticsRow(*diagnostics, record);
        diagnostics->Flush();
        return;
    }
    // A failed open is remembered and not repeated on each call; only setting the folder clears
    // it.
    if (!probe.table.IsOpen() && !probe.tableFailed) {
        probe.tableFailed = !probe.table.Open(CopyDriveTableFolder(), kTableName, kTableHeader);
    }
    if (!probe.table.IsOpen()) return;
    for (const ProbeRecord& record : records) WriteRow(probe.table, clock, record);
    probe.table.Flush();
}

}  // namespace Vantorel
