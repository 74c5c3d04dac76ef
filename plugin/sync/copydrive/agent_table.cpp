// The retired AI agents of driven copies: 256 slots that the game thread fills and frees and the
// engine's AI threads scan, without a lock, through the agent update and tree start detours. A
// slot's agent pointer is written last on fill and cleared first on free.
#include <array>
#include <atomic>
#include <mutex>

#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/entity_refs.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/copydrive/engine.h"

namespace Vantorel {
namespace {

using Handle = Engine::Handle<Engine::IScriptable>;

// Byte offsets into the engine's agent object. They describe one layout of it, and both detours
// read or compute raw addresses from them.
constexpr uint64_t kAgentSize = 1264;
constexpr uint64_t kAgentOwner = 0x50;
constexpr uint64_t kAgentSecond = 0xC8;
constexpr uint64_t kAgentTreeHolder = 0xE0;
constexpr uint64_t kAgentTreeLoaded = 0x1B0;
constexpr uint64_t kAgentTreeState = 0x4EE;
constexpr size_t kSlots = 256;
constexpr uint32_t kAgentUpdateId = 0x7D1E089B;
constexpr uint32_t kTreeStartId = 0xA74618AC;
constexpr uint32_t kTreeStopId = 0xE0721975;

using AgentUpdateFn = uint64_t(ENGINE_CALL*)(void* agent, float dt);
using TreeStartFn = uint64_t(ENGINE_CALL*)(void* holder);
using TreeStopFn = uint64_t(ENGINE_CALL*)(void* holder, void* second);

// A slot is empty while agent is 0, active once filled, and released when its copy gave it up but
// the stopped agent must stay blocked. The detours read agent, entity and stopped on AI threads,
// hence the atomics; netId and entityRef are plain because only the game thread touches them.
struct AgentSlot {
    std::atomic<uintptr_t> agent{0};
    std::atomic<uintptr_t> entity{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> released{false};
    uint64_t netId = 0;
    uint64_t entityRef = 0;
    bool refCleared = false;
};

struct AgentTable {
    std::array<AgentSlot, kSlots> slots;
    // Filled slots, released ones included. At 0 both detours go straight to the engine without a
    // scan.
    std::atomic<uint32_t> count{0};
    std::atomic<AgentUpdateFn> originalUpdate{nullptr};
    std::atomic<TreeStartFn> originalStart{nullptr};
    TreeStopFn treeStop = nullptr;
    bool attached = false;
    std::atomic<Engine::Class*> agentClass{nullptr};
};

AgentTable& Table() {
    static auto* table = new AgentTable();  // AI threads may scan it while the process ends
    return *table;
}

bool Active(const AgentSlot& slot) { return slot.agent.load() != 0 && !slot.released.load(); }

// The slot that lists this agent of this entity; null when none.
AgentSlot* SlotOf(uintptr_t agent, uintptr_t entity) {
    // The acquire pairs with the release store in RetireCopyAgent, so a matching agent comes with
    // the entity stored before it. Comparing the owner too keeps a reused agent address under
    // another entity from matching.
    AgentTable& table = Table();
    for (AgentSlot& slot : table.slots) {
        if (slot.agent.load(std::memory_order_acquire) == agent && slot.entity.load(std::memory_order_relaxed) == entity) {
            return &slot;
        }
    }
    return nullptr;
}

// Only for a filled slot: freeing an empty one would take the count below 0 and wrap it. Callers
// test the agent pointer first.
void Free(AgentSlot& slot) {
    slot.agent.store(0, std::memory_order_release);
    slot.entity.store(0);
    slot.stopped.store(false);
    slot.released.store(false);
    slot.netId = 0;
    if (!slot.refCleared) EntityRefs::Drop(slot.entityRef);
    slot.entityRef = 0;
    slot.refCleared = false;
    Table().count.fetch_sub(1);
}

// A slot whose agent never stopped, or whose entity is gone, is freed; a stopped agent of a
// living entity stays blocked (released) until the entity goes.
void ReleaseSlot(AgentSlot& slot) {
    bool expired = !slot.refCleared && EntityRefs::Expired(slot.entityRef);
    if (!slot.stopped.load() || expired) {
        Free(slot);
        return;
    }
    slot.released.store(true);
    // The slot no longer answers for any copy, yet SlotOf still finds it, as it does not look at
    // released.
    slot.netId = 0;
}

// Stops a listed agent's tree in place of its update, on the thread that is updating it. Later
// updates return 1 without reaching the engine; unlisted agents pass through unchanged.
uint64_t ENGINE_CALL AgentUpdateDetour(void* agent, float dt) {
    AgentTable& table = Table();
    AgentUpdateFn original = table.originalUpdate.load();
    if (table.count.load() == 0 || !IsEngineObject(agent, kAgentSize)) return original(agent, dt);
    AgentSlot* slot = SlotOf(reinterpret_cast<uintptr_t>(agent), FieldAt<uintptr_t>(agent, kAgentOwner));
    if (!slot) return original(agent, dt);
    if (slot->stopped.load()) return 1;
    // The tree is not yet loaded and in state 1, so the engine's update goes on and the stop is
    // tried again at the next one.
    if (FieldAt<uint8_t>(agent, kAgentTreeState) != 1 || FieldAt<uint8_t>(agent, kAgentTreeLoaded) == 0) {
        return original(agent, dt);
    }
    auto* base = static_cast<uint8_t*>(agent);
    uint64_t result = table.treeStop(base + kAgentTreeHolder, base + kAgentSecond);
    // Set only after the stop has returned; from here on TreeStartDetour refuses to start this
    // tree again.
    slot->stopped.store(true);
    return result;
}

// Blocks the tree start of stopped agents alone. One that is listed but not yet stopped must still
// start, because the update detour waits for a loaded tree.
uint64_t ENGINE_CALL TreeStartDetour(void* holder) {
    AgentTable& table = Table();
    TreeStartFn original = table.originalStart.load();
    if (table.count.load() == 0) return original(holder);
    // The holder lies 0xE0 bytes into the agent, so going back by that gives the agent's address.
    // It is tested before any field is read.
    void* agent = static_cast<uint8_t*>(holder) - kAgentTreeHolder;
    if (!IsEngineObject(agent, kAgentSize)) return original(holder);
    AgentSlot* slot = SlotOf(reinterpret_cast<uintptr_t>(agent), FieldAt<uintptr_t>(agent, kAgentOwner));
    return slot && slot->stopped.load() ? 1 : original(holder);
}

}  // namespace

// All three functions are resolved before any detour goes in, so a missing one leaves the engine
// as it was.
bool AttachCopyDriveAiHooks() {
    AgentTable& table = Table();
    if (table.attached) return true;
    uintptr_t update = ResolveCopyDriveFunction("agent update", kAgentUpdateId);
    if (!update) return false;
    uintptr_t start = ResolveCopyDriveFunction("tree start", kTreeStartId);
    if (!start) return false;
    uintptr_t stop = ResolveCopyDriveFunction("tree stop", kTreeStopId);
    if (!stop) return false;
    // Stored before the update detour is attached, since that detour calls it.
    table.treeStop = reinterpret_cast<TreeStopFn>(stop);
    void* originalUpdate = nullptr;
    void* originalStart = nullptr;
    bool updateHooked = AttachDetour(reinterpret_cast<void*>(update), reinterpret_cast<void*>(&AgentUpdateDetour), &originalUpdate);
    if (updateHooked) table.originalUpdate = reinterpret_cast<AgentUpdateFn>(originalUpdate);
    bool startHooked = AttachDetour(reinterpret_cast<void*>(start), reinterpret_cast<void*>(&TreeStartDetour), &originalStart);
    if (startHooked) table.originalStart = reinterpret_cast<TreeStartFn>(originalStart);
    // With only one detour in place this stays false: RetireCopyAgent then refuses, the table
    // stays empty and the lone detour passes its calls on.
    table.attached = updateHooked && startHooked && originalUpdate && originalStart;
    Log::Info("[copydrive] AI hooks %s", table.attached ? "attached" : "FAILED");
    return table.attached;
}

// Only lists the agent; the stop itself comes with the agent's next update. False means that the
// hooks, the attached entity, its agent or a free slot is lacking.
bool RetireCopyAgent(uint64_t netId, const Handle& entity) {
    AgentTable& table = Table();
    if (!table.attached || !entity || !IsAttachedWithTransform(entity.Get())) return false;
    for (AgentSlot& slot : table.slots) {
        // A copy that is listed already keeps its slot even if the entity passed is another one,
        // so its slots must be released before a new entity is retired.
        if (Active(slot) && slot.netId == netId) return true;
    }
    void* agent = FindComponentByType(entity.Get(), "AICAgent", table.agentClass);
    if (!IsEngineObject(agent, kAgentSize + 1)) return false;
    auto agentAt = reinterpret_cast<uintptr_t>(agent), entityAt = reinterpret_cast<uintptr_t>(entity.Get());
    // A slot released earlier for this same agent is taken up again. Its stopped flag stays, so
    // IsAgentStopped may be true at once.
    if (AgentSlot* listed = SlotOf(agentAt, entityAt)) {
        if (listed->refCleared) {
            listed->entityRef = EntityRefs::Hold(entity);
            listed->refCleared = false;
        }
        listed->netId = netId;
        listed->released.store(false);
        return true;
    }
    for (AgentSlot& slot : table.slots) {
        if (slot.agent.load() != 0) continue;
        slot.netId = netId;
        slot.stopped.store(false);
        slot.released.store(false);
        slot.entityRef = EntityRefs::Hold(entity);
        slot.refCleared = false;
        slot.entity.store(entityAt);
        // Publishes the slot: an AI thread that sees this pointer also sees the entity and the
        // cleared flags stored above.
        slot.agent.store(agentAt, std::memory_order_release);
        table.count.fetch_add(1);
        return true;
    }
    // All 256 slots are filled, so the agent is not listed and its AI goes on.
    return false;
}

bool IsAgentListed(uint64_t netId) {
    for (const AgentSlot& slot : Table().slots) {
        if (Active(slot) && slot.netId == netId) return true;
    }
    return false;
}

bool IsAgentStopped(uint64_t netId) {
    for (const AgentSlot& slot : Table().slots) {
        if (Active(slot) && slot.netId == netId && slot.stopped.load()) return true;
    }
    return false;
}

void ReleaseAgentSlots(uint64_t netId) {
    for (AgentSlot& slot : Table().slots) {
        if (Active(slot) && slot.netId == netId) ReleaseSlot(slot);
    }
}

// Releases every copy's slots but leaves stopped agents of living entities blocked;
// ClearAgentTable frees those too.
void SweepCopyControllers() {
    for (AgentSlot& slot : Table().slots) {
        if (Active(slot)) ReleaseSlot(slot);
    }
}

// Looks at released slots as well, which ReleaseAgentSlots and SweepCopyControllers pass over.
void FreeExpiredAgentSlots() {
    for (AgentSlot& slot : Table().slots) {
        if (slot.agent.load() != 0 && !slot.refCleared && EntityRefs::Expired(slot.entityRef)) Free(slot);
    }
}

// Game stop: the world's agents are gone, so every slot is freed (its agent pointer first);
// a stopped slot kept would block a new agent at a reused address for ever.
void ClearAgentTable() {
    for (AgentSlot& slot : Table().slots) {
        if (slot.agent.load() != 0) Free(slot);
    }
}

}  // namespace Vantorel
