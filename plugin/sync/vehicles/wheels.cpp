/*
 * Turns a remote car's wheels by writing spin, angle and steering input straight into the engine's
 * memory, once per call of WriteRemoteWheels. The first call checks that the running build has the
 * expected addresses and class tables; on a mismatch no car is touched. Each car then has its
 * memory copied, verified and compared with the wanted values, and the differing fields go out in
 * one guarded write. A table keyed by entity hash remembers each car's last result, so refusals
 * are logged on change, and whether its steering was written, so that it can be centred on
 * release. The check and the table are unlocked statics; writing and releasing return early off
 * the game thread.
 */
#include "plugin/sync/vehicles/wheels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

#include "platform/engine/entity.h"
#include "platform/engine/guarded_copy.h"
#include "platform/engine/vehicle_wheels.h"
#include "platform/loader/address_resolver.h"
#include "platform/win/modules.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/sync/common/car_reads.h"

namespace Vantorel {
namespace {

// The supported build's layout (platform/engine/vehicle_wheels.h tells it whole).
constexpr size_t kMaskAt = 0x260;
// This offset, the mask's and the wheel physics pointer's count from the start of the car object.
// Those from kActiveAt to kBackPointerAt count from the start of the wheel physics object which
// that pointer leads to.
constexpr size_t kSteeringInputAt = 0x278;
constexpr size_t kWheelPhysicsPointer = 0x2D0;
// Just long enough to take in the last field read: the back pointer at 0xDE0 plus its 8 bytes.
constexpr size_t kWheelPhysicsLength = 0xDE8;
constexpr size_t kActiveAt = 0x20;
constexpr size_t kRadiusAt = 0x17C;
constexpr size_t kRadiusStride = 0x130;
constexpr size_t kRadiusCountAt = 0x5D0;
constexpr size_t kSpinAt = 0x6C4;
constexpr size_t kAngleAt = 0x6E8;
// Spin and angle of wheel i lie i strides further on: the fourth wheel's spin is at 0x6C4 + 3 *
// 0x190 = 0xB74.
constexpr size_t kWheelStride = 0x190;
constexpr size_t kWheelCountAt = 0xC20;
constexpr size_t kBackPointerAt = 0xDE0;
constexpr size_t kIntegratorSlot = 3;
constexpr uint32_t kMaxWheels = 4;

constexpr size_t kTableLimit = 256;
constexpr float kStatusEvery = 5;   // s
constexpr float kStatusSpeed = 0.5f;  // m/s
constexpr float kDefaultRadius = 0.34f;

// The outcome of one car's write. kHandled means that the checks passed, not that a field was
// changed.
enum Code : int32_t {
    kHandled = 0,
    kNotWheeled = 1,
    kNoWheelPhysics = 2,
    kOtherVehicle = 3,
    kUnknownClass = 4,
    kBadWheelCount = 5,
    kMemoryFault = 6,
};

const char* CodeText(int32_t code) {
    switch (code) {
        case kNotWheeled: return "not a wheeled vehicle";
        case kNoWheelPhysics: return "no wheel physics object";
        case kOtherVehicle: return "the wheel physics object belongs to another vehicle";
        case kUnknownClass: return "unknown wheel physics class";
        case kBadWheelCount: return "wheel count outside 1..4";
        default: return "memory fault while reading";
    }
}

// The result of the build check, kept for the whole process. A class table that was not found or
// not confirmed is 0.
struct WheelsCheck {
    bool done = false;
    bool matches = false;
    bool radiusFromEngine = false;
    bool steerAllowed = false;
    uintptr_t carTable = 0;
    uintptr_t bikeTable = 0;
};

// What is remembered of one car between calls. `mode` is the last outcome; starting as kHandled,
// it lets a first refusal be logged while a first success stays silent. The weak handle does not
// keep the car alive.
struct WheelsEntry {
    int32_t mode = kHandled;
    bool steered = false;
    float logTimer = 0;
    uint64_t lastUse = 0;
    Engine::WeakHandle<Engine::IScriptable> car;
};

struct WheelsTable {
    std::unordered_map<uint64_t, WheelsEntry> entries;
    uint64_t uses = 0;
};

WheelsCheck& Check() {
    static WheelsCheck check;
    return check;
}

WheelsTable& Table() {
    static WheelsTable table;
    return table;
}

// A class table counts only when its integrator entry is the integrator this build has.
uintptr_t FoundClassTable(uint32_t relocationId, uintptr_t integrator) {
    uintptr_t table = Loader::ResolveAddress(relocationId);
    if (table == 0 || integrator == 0) return 0;
    uintptr_t entry = 0;
    // The resolved address may not be readable, so the entry is fetched with a guarded read, and a
    // failure counts as no table.
    if (!Engine::GuardedRead(&entry, reinterpret_cast<const void*>(table + kIntegratorSlot * sizeof(void*)),
                             sizeof entry)) {
        return 0;
    }
    return entry == integrator ? table : 0;
}

const WheelsCheck& BuildCheck() {
    WheelsCheck& check = Check();
    if (check.done) return check;
    // Set before the checks run, so a mismatch is neither retried nor logged again until
    // ResetRemoteWheelsCheck.
    check.done = true;
    uintptr_t integrator = ResolveCheckedAddress(Engine::kWheelIntegratorAddressId);
    bool range = ResolveCheckedAddress(Engine::kWheelRangeAddressId) != 0;
    bool active = ResolveCheckedAddress(Engine::kWheelActiveFlagAddressId) != 0;
    bool steering = ResolveCheckedAddress(Engine::kSteeringInputAddressId) != 0;
    check.carTable = FoundClassTable(Engine::kCarWheelClassRelocationId, integrator);
    check.bikeTable = FoundClassTable(Engine::kBikeWheelClassRelocationId, integrator);
    // One confirmed class table is enough. Vehicles of the other class are then refused one by one
    // as an unknown class.
    check.matches = integrator && range && active && steering && (check.carTable || check.bikeTable);
    check.steerAllowed = check.matches;
    // The engine's tire radius is optional: without it the wheels still turn, using the caller's
    // radius or the default.
    check.radiusFromEngine = check.matches && ResolveCheckedAddress(Engine::kTireRadiusAddressId) != 0;
    auto yes = [](bool on) { return on ? "yes" : "NO"; };
    if (check.matches) {
        Log::Info("[wheels] this game build matches: car table %s, bike table %s, tire radius from the engine %s",
                  yes(check.carTable), yes(check.bikeTable), yes(check.radiusFromEngine));
    } else {
        Log::Warning("[wheels] refused: this game build does not match (integrator %d, wheel range %d, active flag %d, "
                     "steering input %d, car table %d, bike table %d), wheel and steering memory stays untouched",
                     integrator != 0, range, active, steering, check.carTable != 0, check.bikeTable != 0);
    }
    return check;
}

// Accepts derived classes too. It is false as long as the class itself cannot be found, so such
// objects are refused rather than written to.
bool IsWheeledVehicle(Engine::IScriptable* object) {
    static std::atomic<Engine::Class*> type{nullptr};
    Engine::Class* wanted = LookUpClassOnce(type, "vehicleWheeledBaseObject");
    if (!object || !wanted) return false;
    Engine::Class* own = object->GetType();
    return own && own->IsA(wanted);
}

bool IsAttachedWheeled(Engine::IScriptable* car) {
    return IsWheeledVehicle(car) && EntityAttachState(car) == Engine::Entity::kAttached;
}

template <class T>
bool GuardedWriteAt(void* base, size_t at, T value) {
    return Engine::GuardedWrite(static_cast<uint8_t*>(base) + at, &value, sizeof value);
}

// What the car's wheel physics holds and what was written, for the status line.
struct WheelsStatus {
    uint32_t mask = 0;
    uint32_t wheels = 0;
    uint8_t active = 0;
    float angleRead = 0;
    float spinRead = 0;
    // Both stay empty when writing is off, the wheels are inactive or the spin is not finite. They
    // hold the values wanted for the first wheel, even if memory already had them and no write was
    // needed.
    std::optional<float> angleWritten;
    std::optional<float> spinWritten;
    float radius = 0;
};

struct WheelsFrame {
    float degrees = 0;
    float groundSpeed = 0;
    float steer = 0;
    float radius = 0;
    bool write = false;
    bool steerWrite = false;
};

// The lower bound also keeps the division of ground speed by radius away from zero, and the finite
// test keeps out NaN and infinity.
bool UsableRadius(float radius) { return std::isfinite(radius) && radius >= 0.1f && radius <= 1.5f; }

// The engine's own radius of the wheel, else `fallback` (the given radius or the default).
float RadiusOf(const uint8_t* physics, uint32_t wheel, float fallback, bool fromEngine) {
    if (!fromEngine) return fallback;
    uint32_t count = 0;
    std::memcpy(&count, physics + kRadiusCountAt, sizeof count);
    float own = 0;
    std::memcpy(&own, physics + kRadiusAt + kRadiusStride * wheel, sizeof own);
    // Works on the copied bytes. A wheel beyond the engine's own count, or one with an unusable
    // radius, gets the fallback. The read above stays inside the copy because the caller keeps
    // `wheel` below kMaxWheels.
    return wheel < std::min(count, kMaxWheels) && UsableRadius(own) ? own : fallback;
}

// A field is written only where the engine's memory (as read this frame) holds another value,
// bit for bit: what the game sees after the frame is the same, and an unchanged input costs no
// write.
void WriteWhereChanged(const uint8_t* held, uint8_t* at, const float* value, Engine::GuardedField* writes,
                       size_t& count) {
    // Only the address of the value is stored, so the value must live until the guarded write has
    // run. Comparing bits means that -0.0 over 0.0 counts as a change.
    if (std::memcmp(held, value, sizeof *value) != 0) writes[count++] = {at, value, sizeof *value};
}

// The car's fields this code reads, attach state to wheel-physics pointer, lie close: one read
// takes them.
struct CarFields {
    static constexpr size_t kFrom = kAttachStateOffset;
    static constexpr size_t kLength = kWheelPhysicsPointer + sizeof(uintptr_t) - kFrom;
    uint8_t bytes[kLength];

    template <class T>
    T At(size_t at) const {
        T value;
        // `at` is an offset from the start of the car, as in the constants above; it must lie
        // between kFrom and the end of the wheel physics pointer.
        std::memcpy(&value, bytes + (at - kFrom), sizeof value);
        return value;
    }
};

// Relies on BuildCheck having run, since it reads the stored result directly. Every check comes
// before the first write, so a refused car is left as it was. `status` and `foundTable` are filled
// on the way and may be only partly set when a refusal is returned.
int32_t WriteWheels(Engine::IScriptable* car, const WheelsFrame& frame, WheelsEntry& entry, WheelsStatus& status,
                    uintptr_t& foundTable) {
    const WheelsCheck& check = Check();
    CarFields fields;
    if (!Engine::GuardedRead(fields.bytes, reinterpret_cast<const uint8_t*>(car) + CarFields::kFrom,
                             CarFields::kLength)) {
        return kMemoryFault;
    }
    // The attach state is tested before the pointer is followed. A wheeled car that is not
    // attached gets this code too.
    if (fields.At<uint8_t>(kAttachStateOffset) != Engine::Entity::kAttached) return kNotWheeled;
    auto address = fields.At<uintptr_t>(kWheelPhysicsPointer);
    if (address == 0) return kNoWheelPhysics;
    auto* physicsAt = reinterpret_cast<uint8_t*>(address);
    // About 3.5 KB, kept off the stack and reused by each call on the thread. The checks and
    // comparisons below all use this one copy.
    static thread_local uint8_t physics[kWheelPhysicsLength];
    if (!Engine::GuardedRead(physics, physicsAt, kWheelPhysicsLength)) return kMemoryFault;
    // An object's first pointer is its class table. It is handed out before the test so that a
    // refusal can log it.
    std::memcpy(&foundTable, physics, sizeof foundTable);
    // The test for 0 matters because an unconfirmed table is stored as 0 and would otherwise
    // match.
    if (foundTable == 0 || (foundTable != check.carTable && foundTable != check.bikeTable)) return kUnknownClass;
    void* back = nullptr;
    std::memcpy(&back, physics + kBackPointerAt, sizeof back);
    // The wheel physics object must point back to this very car; otherwise the write would turn
    // another vehicle's wheels.
    if (back != car) return kOtherVehicle;
    std::memcpy(&status.wheels, physics + kWheelCountAt, sizeof status.wheels);
    // This bound keeps the loop inside `spins` and `writes`, and the offsets inside the copied
    // block.
    if (status.wheels < 1 || status.wheels > kMaxWheels) return kBadWheelCount;
    status.active = physics[kActiveAt];
    std::memcpy(&status.spinRead, physics + kSpinAt, sizeof status.spinRead);
    std::memcpy(&status.angleRead, physics + kAngleAt, sizeof status.angleRead);
    status.mask = fields.At<uint32_t>(kMaskAt);
    // Every field of the frame in one guarded write: each wheel's spin and angle, then the steering.
    float spins[kMaxWheels];
    // Two fields for each of four wheels and one for the steering: nine at most.
    Engine::GuardedField writes[2 * kMaxWheels + 1];
    size_t count = 0;
    float fallback = UsableRadius(frame.radius) ? frame.radius : kDefaultRadius;
    // The loop runs even when nothing is to be written, because the status line shows the first
    // wheel's radius.
    for (uint32_t i = 0; i < status.wheels; ++i) {
        float radius = RadiusOf(physics, i, fallback, check.radiusFromEngine);
        // Ground speed over radius is the spin in radians per second: 10 m/s on a 0.34 m wheel
        // gives 29.4. Driving backwards gives a negative spin.
        spins[i] = frame.groundSpeed / radius;
        if (i == 0) status.radius = radius;
        if (!frame.write || !status.active || !std::isfinite(spins[i])) continue;
        if (i == 0) {
            status.spinWritten = spins[0];
            status.angleWritten = frame.degrees;
        }
        size_t spinAt = kSpinAt + kWheelStride * i, angleAt = kAngleAt + kWheelStride * i;
        WriteWhereChanged(physics + spinAt, physicsAt + spinAt, &spins[i], writes, count);
        WriteWhereChanged(physics + angleAt, physicsAt + angleAt, &frame.degrees, writes, count);
    }
    // Remembers where the wheel fields end, so that the count tells afterwards whether the
    // steering field was added. The steering does not depend on the active flag, unlike the
    // wheels.
    size_t steerField = count;
    if (frame.steerWrite) {
        WriteWhereChanged(fields.bytes + (kSteeringInputAt - CarFields::kFrom),
                          reinterpret_cast<uint8_t*>(car) + kSteeringInputAt, &frame.steer, writes, count);
    }
    if (!Engine::GuardedWriteFields(std::span(writes, count))) return kMemoryFault;
    // Marked only after the write succeeded and only if the steering really changed; the mark
    // makes a later release or eviction centre it.
    if (count > steerField) entry.steered = true;
    return kHandled;
}

// Accepts null, which is what an expired weak handle gives, and checks class and attach state
// again because the car may have changed since its last write.
void CentreSteering(Engine::IScriptable* car) {
    if (!car || !IsAttachedWheeled(car)) return;
    GuardedWriteAt(car, kSteeringInputAt, 0.0f);
}

// The least recently used car leaves a full table; a steering input it was given goes with it.
void MakeRoom(WheelsTable& table) {
    if (table.entries.size() < kTableLimit) return;
    auto oldest = std::min_element(table.entries.begin(), table.entries.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    // The handle made by Lock lives until the end of this statement, so the car cannot go away
    // while its steering is centred.
    if (oldest->second.steered && Check().steerAllowed) CentreSteering(oldest->second.car.Lock().Get());
    table.entries.erase(oldest);
}

WheelsEntry& EntryOf(const Engine::Handle<Engine::IScriptable>& car, uint64_t id) {
    WheelsTable& table = Table();
    auto found = table.entries.find(id);
    if (found == table.entries.end()) {
        // Room is made before the new entry goes in, so the newcomer with its lastUse of 0 cannot
        // be the one thrown out.
        MakeRoom(table);
        found = table.entries.emplace(id, WheelsEntry{}).first;
        found->second.car = car;
    }
    // The counter only rises, so the smallest lastUse belongs to the car left untouched longest.
    // The returned reference stays valid until that entry is erased.
    found->second.lastUse = ++table.uses;
    return found->second;
}

WheelsFrame FrameOf(float wheelAngle, float groundSpeed, float steer, float radius) {
    const OptionsRecord& options = Options();
    WheelsFrame frame;
    // Only the lowest bit turns writing on. Another nonzero value, such as 2, still runs the
    // checks and logs the status but changes nothing in the car.
    frame.write = (options.veh_wheels & 1) && std::isfinite(groundSpeed);
    frame.steerWrite = frame.write && options.veh_wheels_steer && Check().steerAllowed;
    // The follower's angle lies in [0, 2 pi) already: the remainder is needed only outside.
    float degrees = wheelAngle * 57.29578f;
    // fmod keeps the sign, so negatives need the next line: -0.5 rad is -28.6 degrees and becomes
    // 331.4, while 7 rad is 401.1 and becomes 41.1. Written as a negation, the test also lets NaN
    // through to here, and it ends as 0 below.
    if (!(degrees >= 0 && degrees < 360)) degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0) degrees += 360;
    frame.degrees = std::isfinite(degrees) ? degrees : 0;
    frame.steer = std::isfinite(steer) ? std::clamp(steer, -1.0f, 1.0f) : 0;
    frame.groundSpeed = groundSpeed;
    frame.radius = radius;
    return frame;
}

void LogRefusal(uint64_t id, int32_t code, uintptr_t table) {
    if (code != kUnknownClass) {
        Log::Info("[wheels] %llu: refused, %s", static_cast<unsigned long long>(id), CodeText(code));
        return;
    }
    auto imageBase = reinterpret_cast<uintptr_t>(Win::GetModuleHandle(nullptr));
    // The table is given relative to the game's image, so the number does not depend on where the
    // image was loaded.
    Log::Info("[wheels] %llu: refused, %s (table at image offset 0x%llx)", static_cast<unsigned long long>(id),
              CodeText(code), static_cast<unsigned long long>(table - imageBase));
}

void LogStatus(uint64_t id, const WheelsStatus& s) {
    char angle[32] = "none";
    char spin[32] = "none";
    if (s.angleWritten) std::snprintf(angle, sizeof angle, "%.1f", *s.angleWritten);
    if (s.spinWritten) std::snprintf(spin, sizeof spin, "%.2f", *s.spinWritten);
    Log::Info("[wheels] %llu: mask 0x%x, wheels %u, active %u, angle read %.1f -> written %s, spin read %.2f -> "
              "written %s, radius %.3f, mode %d",
              static_cast<unsigned long long>(id), s.mask, s.wheels, static_cast<unsigned>(s.active), s.angleRead,
              angle, s.spinRead, spin, s.radius, Options().veh_wheels);
}

}  // namespace

void WriteRemoteWheels(const Engine::Handle<Engine::IScriptable>& car, Engine::EntityID entity, float wheelAngle,
                       float groundSpeed, float steer, float radius, float dt) {
    // The build check comes last, so with the option off it neither runs nor logs. A mismatch
    // returns before any table entry is made.
    if (Options().veh_wheels == 0 || !car || !IsGameThread() || !BuildCheck().matches) return;
    uint64_t id = entity.hash;
    WheelsEntry& entry = EntryOf(car, id);
    WheelsStatus status;
    uintptr_t table = 0;
    int32_t code = kNotWheeled;
    if (IsWheeledVehicle(car.Get())) {
        code = WriteWheels(car.Get(), FrameOf(wheelAngle, groundSpeed, steer, radius), entry, status, table);
    }
    // A car refused for the same reason frame after frame logs once. Recovery is silent, but it
    // resets the mode, so the next refusal is logged again.
    if (code != entry.mode) {
        entry.mode = code;
        if (code != kHandled) LogRefusal(id, code, table);
    }
    if (code != kHandled) return;
    entry.logTimer += std::isfinite(dt) && dt > 0 ? dt : 0;
    // The negated comparison also stops a NaN speed. The timer is not reset here, so a car that
    // has stood for over 5 s gets its status line as soon as it moves.
    if (entry.logTimer < kStatusEvery || !(std::fabs(groundSpeed) > kStatusSpeed)) return;
    entry.logTimer = 0;
    LogStatus(id, status);
}

// Call it while the car is still attached, or its steering is not centred. The entry is found by
// the car's own entity id, which must be the id the writes were made under.
void ReleaseRemoteWheels(const Engine::Handle<Engine::IScriptable>& car) {
    if (!car || !IsGameThread()) return;
    WheelsTable& table = Table();
    auto found = table.entries.find(GetEntityIdOf(car.Get()).hash);
    if (found == table.entries.end()) return;
    // Copied out first, because erasing the entry destroys it.
    bool steered = found->second.steered;
    table.entries.erase(found);
    if (steered && Check().steerAllowed) CentreSteering(car.Get());
}

// Drops the entry without touching the car, so a steering input already written stays in its
// memory. ClearRemoteWheels does the same for the whole table.
void ForgetRemoteWheels(uint64_t entityId) { Table().entries.erase(entityId); }

void ClearRemoteWheels() { Table().entries.clear(); }

size_t RemoteWheelsEntries() { return Table().entries.size(); }

// Clears the build check and the table together, so the next write checks the build and logs the
// result anew. The test fixture calls it before and after each test.
void ResetRemoteWheelsCheck() {
    Check() = {};
    Table() = {};
}

}  // namespace Vantorel
