/*
 * Keeps one record per door and settles the player's changes against the states the server sends.
 * Local queues a change, Take turns the change that has waited longest into a command text, and
 * Remote takes in a server state, which may cancel what is queued. A record holds the agreed state
 * beside the waiting one, and Desired lets the waiting one win. Everything sits in one static
 * state without a lock, so the calls that read or change doors for scripts first check for the
 * game thread.
 */
#include "plugin/sync/vehicles/doors.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/win/clock.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/session/entity_refs.h"

namespace Doors {
namespace {

// Ids up to 16777215 are refused on both ways, by Key and Attach as by ParseKey.
constexpr uint64_t kHighestNonDoor = 0xffffff;
constexpr double kFreshWindow = 1.5;  // s a server state keeps a change that is not the player's away
constexpr double kResendGap = 0.3;    // s between two sends of one door
// Eviction starts here, but it is no hard limit: if every record is pending, the map grows past
// it.
constexpr size_t kMaxRecords = 600;
constexpr double kBurst = 6;
constexpr double kRate = 3;  // sends per second after the burst

struct DoorRecord {
    bool known = false;
    // Set by Remote and not reset by Take, so open may be a later local change even when this is
    // true.
    bool fromServer = false;
    bool open = false;
    bool pending = false;
    bool pendingOpen = false;
    // Compared for equality only; a lower number is not treated as older.
    uint32_t version = 0;
    double serverAt = 0;
    // Minus infinity lets a door that was never sent pass the resend gap at once.
    double sentAt = -std::numeric_limits<double>::infinity();
    // Place in the queue: Take picks the lowest.
    uint64_t seq = 0;
    // Eviction order, renewed by RecordForChange but not by a mere lookup.
    uint64_t touch = 0;
};

struct DoorsState {
    double tokens = kBurst;
    double lastRefill = 0;
    std::unordered_map<uint64_t, DoorRecord> records;
    uint64_t nextSeq = 0;
    uint64_t touchCount = 0;
    std::unordered_map<uint64_t, uint64_t> held;  // door id -> held reference
};

DoorsState& State() {
    static DoorsState state;
    return state;
}

// Seconds since the first reading in the process.
double DoorClock() {
    static const int64_t start = Win::SteadyClockNs();
    return static_cast<double>(Win::SteadyClockNs() - start) / 1e9;
}

// Accepts just the form KeyText writes, 16 lower-case digits, so an id has a single valid text:
// "0000000001000000" is 16777216.
std::optional<uint64_t> ParseKey(const Engine::String& key) {
    std::string_view text(key.c_str());
    if (text.size() != 16) return std::nullopt;
    uint64_t id = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // Sixteen digits of four bits fill the 64 bits exactly, so no digit is shifted out.
        id = id << 4 | static_cast<uint64_t>(digit);
    }
    if (id <= kHighestNonDoor) return std::nullopt;
    return id;
}

std::string KeyText(uint64_t id) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, id);
    return text;
}

// The door's record for a change: made when missing, evicting the least recently used record that
// waits for nothing when the map is full.
DoorRecord& RecordForChange(uint64_t id) {
    DoorsState& state = State();
    auto found = state.records.find(id);
    if (found == state.records.end()) {
        if (state.records.size() >= kMaxRecords) {
            auto oldest = state.records.end();
            for (auto it = state.records.begin(); it != state.records.end(); ++it) {
                if (!it->second.pending && (oldest == state.records.end() || it->second.touch < oldest->second.touch)) {
                    oldest = it;
                }
            }
            // Nothing is erased when every record is pending, because a waiting change must not be
            // lost.
            if (oldest != state.records.end()) state.records.erase(oldest);
        }
        found = state.records.emplace(id, DoorRecord{}).first;
    }
    found->second.touch = ++state.touchCount;
    return found->second;
}

DoorRecord* FindRecord(uint64_t id) {
    auto found = State().records.find(id);
    return found == State().records.end() ? nullptr : &found->second;
}

bool SpendToken(double now) {
    DoorsState& state = State();
    if (now > state.lastRefill) {
        // Fractions are kept: with no tokens left, 0.3 s gives 0.9 and still refuses, while 0.34 s
        // gives 1.02 and allows one send.
        state.tokens = std::min(kBurst, state.tokens + (now - state.lastRefill) * kRate);
        state.lastRefill = now;
    }
    if (state.tokens < 1) return false;
    state.tokens -= 1;
    return true;
}

// The position is an extra: a door that is not held, is gone or has no finite position is still
// sent, with its key and state alone.
std::string Command(uint64_t id, bool open) {
    std::string text = "/door " + KeyText(id) + (open ? " 1" : " 0");
    auto held = State().held.find(id);
    if (held == State().held.end()) return text;
    Engine::Handle<Engine::IScriptable> door = Vantorel::EntityRefs::Lock(held->second);
    if (!door) return text;
    std::optional<Engine::Vector4> p = Vantorel::ScriptWorldPosition(door.Get());
    if (!p || !std::isfinite(p->X) || !std::isfinite(p->Y) || !std::isfinite(p->Z)) return text;
    char where[96];
    std::snprintf(where, sizeof where, " %.2f %.2f %.2f", p->X, p->Y, p->Z);
    return text + where;
}

}  // namespace

bool Enabled() { return Vantorel::Options().doors_sync; }

Engine::String Attach(const Engine::Handle<Engine::IScriptable>& door) {
    if (!door || !Vantorel::CheckGameThread("Doors::Attach")) return {};
    uint64_t id = Vantorel::GetEntityIdOf(door.Get()).hash;
    if (id <= kHighestNonDoor) return {};
    DoorsState& state = State();
    auto previous = state.held.find(id);
    // Attaching the same door again must release the older reference, or it would be lost when the
    // map entry is overwritten.
    if (previous != state.held.end()) Vantorel::EntityRefs::Drop(previous->second);
    state.held[id] = Vantorel::EntityRefs::Hold(door);
    return Engine::String(KeyText(id).c_str());
}

Engine::String Key(Engine::EntityID entity) {
    if (entity.hash <= kHighestNonDoor) return {};
    return Engine::String(KeyText(entity.hash).c_str());
}

// Only the reference goes; the record stays, so a queued change is still sent, without a position.
void Detach(const Engine::String& key) {
    std::optional<uint64_t> id = ParseKey(key);
    if (!id || !Vantorel::CheckGameThread("Doors::Detach")) return;
    auto held = State().held.find(*id);
    if (held == State().held.end()) return;
    Vantorel::EntityRefs::Drop(held->second);
    State().held.erase(held);
}

// Returns 1 when the change is queued, 2 when a fresh server state overrules it and 0 when there
// is nothing to do or the call is refused.
int32_t Local(const Engine::String& key, bool open, bool byPlayer) {
    std::optional<uint64_t> id = ParseKey(key);
    if (!id || !Vantorel::CheckGameThread("Doors::Local")) return 0;
    if (DoorRecord* record = FindRecord(*id)) {
        if (record->known && record->open == open) {
            // Back at the agreed state before anything was sent: open and then closed again on a
            // closed door sends nothing.
            record->pending = false;
            return 0;
        }
        if (!byPlayer && record->known && record->fromServer && DoorClock() - record->serverAt < kFreshWindow) return 2;
    }
    DoorRecord& record = RecordForChange(*id);
    // A door that already waits keeps its place, so repeated changes cannot push it back.
    if (!record.pending) record.seq = ++State().nextSeq;
    record.pending = true;
    record.pendingOpen = open;
    return 1;
}

Engine::String Take() {
    if (!Vantorel::CheckGameThread("Doors::Take") || State().records.empty()) return {};
    double now = DoorClock();
    std::pair<const uint64_t, DoorRecord>* next = nullptr;
    for (auto& entry : State().records) {
        const DoorRecord& r = entry.second;
        if (!r.pending || now - r.sentAt < kResendGap) continue;
        if (!next || r.seq < next->second.seq) next = &entry;
    }
    // The token is spent only once a door is found, so an idle call costs nothing.
    if (!next || !SpendToken(now)) return {};
    DoorRecord& record = next->second;
    record.pending = false;
    // The state counts as agreed from the moment it is handed out, without waiting for an answer.
    record.known = true;
    record.open = record.pendingOpen;
    record.sentAt = now;
    return Engine::String(Command(next->first, record.open).c_str());
}

int32_t Desired(const Engine::String& key) {
    std::optional<uint64_t> id = ParseKey(key);
    if (!id || !Vantorel::CheckGameThread("Doors::Desired")) return -1;
    const DoorRecord* record = FindRecord(*id);
    if (!record) return -1;
    if (record->pending) return record->pendingOpen ? 1 : 0;
    if (record->known) return record->open ? 1 : 0;
    return -1;
}

// Also true while the gap or the tokens hold a change back, so Take may return nothing at that
// time.
bool Backlog() {
    if (!Vantorel::IsGameThread()) return false;
    return std::any_of(State().records.begin(), State().records.end(), [](const auto& e) { return e.second.pending; });
}

// Returns 1 when the door has to take the server's state, 0 when nothing changes for it.
int32_t Remote(const Engine::String& key, int32_t version, bool open) {
    std::optional<uint64_t> id = ParseKey(key);
    if (!id || !Vantorel::CheckGameThread("Doors::Remote")) return 0;
    DoorRecord& record = RecordForChange(*id);
    auto serverVersion = static_cast<uint32_t>(version);
    if (record.known && record.fromServer && !record.pending && record.version == serverVersion &&
        record.open == open) {
        return 0;
    }
    // The server repeats the agreed state while a local change waits: only the version is noted
    // and the change stays queued. Any other state falls through and cancels it.
    if (record.known && record.pending && record.open == open) {
        record.fromServer = true;
        record.version = serverVersion;
        return 0;
    }
    record.pending = false;
    record.serverAt = DoorClock();
    record.known = true;
    record.fromServer = true;
    record.open = open;
    record.version = serverVersion;
    return 1;
}

void Clear() {
    DoorsState& state = State();
    if (!state.held.empty() || !state.records.empty()) {
        Vantorel::Log::Info("[doors] cleared: %u doors held, %u states known", static_cast<unsigned>(state.held.size()),
                            static_cast<unsigned>(state.records.size()));
    }
    // References are released before the map that names them is emptied.
    for (const auto& [id, reference] : state.held) Vantorel::EntityRefs::Drop(reference);
    state.held.clear();
    state.records.clear();
    state.tokens = kBurst;
    state.lastRefill = 0;
    state.nextSeq = 0;
}

}  // namespace Doors
