// The local player's locomotion diagnostics (option locomotion_diag): its path every 100 ms as
// P rows, the features the engine applies to it as F rows, and (written by the probe) the blocks
// every controller sends as B rows, all in vantorel_locodiag.csv. Game thread, except the
// target's atomics that the detours read.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/class_type.h"
#include "platform/engine/name_pool.h"
#include "platform/win/clock.h"
#include "plugin/core/base/angle.h"
#include "plugin/sync/common/diagnostic_table.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/locomotion_diagnostics.h"

namespace Vantorel {
namespace {

constexpr char kTableName[] = "vantorel_locodiag.csv";
constexpr char kTableHeader[] =
    "# P,ms,x,y,z,yaw,speed,course_off,move_flags\n"
    "# B,ms,driver,who,name,style,action,speed,start_angle,playback,curvature,incline,delta_z,stairs,ground_angle,"
    "foot_scale,wrappers,placed,x,y,z\n"
    "# F,ms,input,class,fields\n";
constexpr double kPathRowMs = 100;
// Bounds the climb in WriteFeatureRow: the feature's own class and up to seven ancestors.
constexpr int kBaseTypes = 7;
constexpr float kPi = 3.14159265358979f;

// State kept between calls. tableFailed latches a failed open so that it is not tried again on
// each call; CloseLocoDiagTable clears the latch.
struct LocoDiag {
    DiagnosticTable table;
    bool tableFailed = false;
    bool havePrevious = false;
    float previousX = 0, previousY = 0;
    double previousMs = 0;
    std::atomic<Engine::Class*> animationControllerClass{nullptr};
};

LocoDiag& Diag() {
    static LocoDiag diag;
    return diag;
}

// Takes the player away from the detours. Forgetting the previous position makes the first path
// row after a gap carry speed 0 instead of a jump across the gap.
void Stop(LocoDiag& diag) {
    LocoDiagTarget& target = LocoDiagnostics();
    target.active.store(false);
    target.animationController.store(nullptr);
    diag.havePrevious = false;
}

void WriteFeatureRow(DiagnosticTable& table, const FeatureRecord& r) {
    char head[200];
    std::snprintf(head, sizeof head, "F,%.1f,%.60s,%.80s,", r.ms, Engine::NamePool::Text(Engine::CName{r.name}).c_str(),
                  r.type->Name().c_str());
    std::string row = head;
    const Engine::Class* type = r.type;
    // Own properties come first, then those of each parent. FormatFeatureField returns an empty
    // string for whatever the recorded bytes don't cover, so such properties leave no trace in the
    // row.
    for (int depth = 0; type && depth <= kBaseTypes; ++depth, type = type->parent) {
        for (const Engine::Property& property : type->Properties()) {
            row += FormatFeatureField(property, r.body, FeatureRecord::kBodyOffset, static_cast<uint32_t>(r.bodyLength));
        }
    }
    row += '\n';
    table.Append(row);
}

void WritePathRow(LocoDiag& diag, const EntityPlace& p, int32_t moveFlags) {
    double ms = PerfMilliseconds();
    // The first row after a stop goes out at once; later ones wait until 100 ms have passed since
    // the last row written.
    if (diag.havePrevious && ms - diag.previousMs < kPathRowMs) return;
    float speed = 0, courseOff = 0;
    float dx = p.x - diag.previousX, dy = p.y - diag.previousY;
    // An average over the whole time since the last row: 0.14 m in 100 ms gives 1.4 m/s.
    if (diag.havePrevious && ms - diag.previousMs > 1) speed = std::hypot(dx, dy) / static_cast<float>((ms - diag.previousMs) / 1000);
    // Same convention as VelocityHeading, 0 along +y and 90 along -x. At 0.2 m/s or less the
    // course is mostly noise, so the offset stays 0.
    if (speed > 0.2f) courseOff = AngleDelta(p.yaw, std::atan2(-dx, dy) * 180 / kPi);
    char row[200];
    std::snprintf(row, sizeof row, "P,%.1f,%.3f,%.3f,%.3f,%.1f,%.3f,%.1f,%d\n", ms, p.x, p.y, p.z, p.yaw, speed, courseOff,
                  moveFlags);
    diag.table.Append(row);
    diag.havePrevious = true;
    diag.previousX = p.x;
    diag.previousY = p.y;
    diag.previousMs = ms;
}

}  // namespace

LocoDiagTarget& LocoDiagnostics() {
    // Allocated once and not freed, so the reference still holds for a detour that runs while
    // static objects are destroyed.
    static auto* target = new LocoDiagTarget();  // read by detours on engine threads
    return *target;
}

double PerfMilliseconds() { return static_cast<double>(Win::SteadyClockNs()) / 1e6; }

DiagnosticTable* LocoDiagTable() {
    LocoDiag& diag = Diag();
    if (!diag.table.IsOpen() && !diag.tableFailed) {
        diag.tableFailed = !diag.table.Open(CopyDriveTableFolder(), kTableName, kTableHeader);
    }
    return diag.table.IsOpen() ? &diag.table : nullptr;
}

void CloseLocoDiagTable() {
    LocoDiag& diag = Diag();
    diag.table.Close();
    diag.tableFailed = false;
}

std::string FormatFeatureField(const Engine::Property& property, const uint8_t* buffer, uint32_t baseOffset,
                               uint32_t bufferLength) {
    size_t size = property.type ? property.type->Size() : 0;
    // A property without a type has size 0 and leaves here, so the type can be dereferenced below.
    // The offset is compared before it is subtracted, since the unsigned difference would wrap.
    // With base 64 and 192 bytes, a 4-byte value at offset 252 just fits (188 + 4), an 8-byte one
    // there does not.
    if (size < 1 || size > 8 || property.offset < baseOffset || property.offset - baseOffset + size > bufferLength) return {};
    const uint8_t* at = buffer + (property.offset - baseOffset);
    const std::string& typeName = property.type->Name();
    char text[120];
    if (typeName == "Float" && size == sizeof(float)) {
        float value;
        std::memcpy(&value, at, sizeof value);
        std::snprintf(text, sizeof text, "%.40s=%.4f ", property.name.c_str(), static_cast<double>(value));
    } else if (typeName == "Bool") {
        std::snprintf(text, sizeof text, "%.40s=%d ", property.name.c_str(), at[0] != 0);
    } else if (typeName == "CName" && size == sizeof(uint64_t)) {
        uint64_t name;
        std::memcpy(&name, at, sizeof name);
        std::snprintf(text, sizeof text, "%.40s=%.40s ", property.name.c_str(), Engine::NamePool::Text(Engine::CName{name}).c_str());
    } else if (property.type->Kind() == Engine::TypeKind::Fundamental || property.type->Kind() == Engine::TypeKind::Enum) {
        long long value = 0;
        // Four-byte values are sign-extended, so all bits set prints -1; a one-byte 0xFF goes the
        // other way and prints 255.
        if (size == sizeof(int32_t)) {
            int32_t i32;
            std::memcpy(&i32, at, sizeof i32);
            value = i32;
        } else {
            std::memcpy(&value, at, size);  // zero-extended
        }
        std::snprintf(text, sizeof text, "%.40s=%lld ", property.name.c_str(), value);
    } else {
        return {};
    }
    return text;
}

// Publishes the player as the target, then drains the feature records into the table and adds a
// path row. Without hooks, player or place it withdraws the target instead.
void WriteLocoDiag(double clock, const Engine::Handle<Engine::IScriptable>& player, int32_t moveFlags) {
    LocoDiag& diag = Diag();
    EntityPlace place;
    if (!LocomotionDiagHooksAttached() || !player || !ReadEntityPlace(player.Get(), place)) {
        Stop(diag);
        return;
    }
    LocoDiagTarget& target = LocoDiagnostics();
    target.animationController.store(
        FindComponentByType(player.Get(), "entAnimationControllerComponent", diag.animationControllerClass));
    target.entityId.store(FieldAt<uint64_t>(player.Get(), Layout::kEntityId));
    // Stored after the controller and the id, so a detour that sees active turn true also finds
    // both in place.
    target.active.store(true);
    SetProbeActive(true);
    DiagnosticTable* table = LocoDiagTable();
    if (!table) return;
    for (const FeatureRecord& record : TakeFeatureRecords()) WriteFeatureRow(*table, record);
    WritePathRow(diag, place, moveFlags);
    // True when clock lies within 0.02 past a multiple of 0.5: 10.51 gives 21 against 20 and
    // flushes, 10.53 gives 21 twice and does not.
    if (std::floor(2 * clock) != std::floor(2 * (clock - 0.02))) table->Flush();
}

}  // namespace Vantorel
