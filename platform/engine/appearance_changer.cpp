/*
 * Stands in for the engine's appearance changer: it records what each entity was last given and
 * reports completion later from another thread. A submit writes the entity's look under
 * looksMutex, then queues the completion with a due time; one detached worker takes the queue in
 * order, runs each completion and marks the look completed. Flushing and holding change when the
 * worker may take the next entry. Registration must run before an entity's block leads to the
 * changer, since it fills the pointer tables.
 */
#include "platform/engine/appearance_changer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/engine/appearance.h"
#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kCompletionDelay = std::chrono::milliseconds(30);

Class* changerClass = nullptr;
Class* puppetStateClass = nullptr;

// P -> T -> changer, as the build lays them out. They live as long as the process.
struct RuntimeTables {
    // With 8-byte pointers, index 1 lies at byte 8 and index 34 of the next table at 34 * 8 = 272,
    // which is 0x110.
    const void* first[2] = {nullptr, nullptr};  // +8: T
    const void* second[35] = {};                // [34]: the changer
};
RuntimeTables& Tables() {
    static RuntimeTables* tables = new RuntimeTables();
    return *tables;
}

struct Pending {
    Clock::time_point due;
    EntityID entity;
    AppearanceCompletion completion;
};

// The changer's own thread: it calls each completion when due, or at once when flushed.
class CompletionWorker {
public:
    // The thread starts in the constructor and uses the other members at once, so thread_ must
    // stay the last one declared.
    CompletionWorker() : thread_([this] { Run(); }) { thread_.detach(); }

    void Add(Pending pending) {
        std::lock_guard lock(mutex_);
        queue_.push_back(pending);
        wake_.notify_all();
    }

    // Makes the worker ignore due times and the hold, then waits until the queue is empty and no
    // completion is still running.
    void Flush() {
        std::unique_lock lock(mutex_);
        flushing_ = true;
        wake_.notify_all();
        idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
        flushing_ = false;
    }

    // Releasing the hold only wakes the worker to look again; an entry that is not yet due still
    // waits for its time.
    void Hold(bool hold) {
        std::lock_guard lock(mutex_);
        held_ = hold;
        wake_.notify_all();
    }

    std::mutex looksMutex;
    std::unordered_map<uint64_t, EntityLook> looks;

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (queue_.empty()) {
                idle_.notify_all();
                wake_.wait(lock);
                continue;
            }
            // Only the front entry is examined, which is enough because each submission gets the
            // same delay.
            Pending next = queue_.front();
            if (!flushing_ && held_) {
                wake_.wait(lock);
                continue;
            }
            // The wait can end early through an add, a flush or a hold, so the loop starts over
            // and tests each condition again.
            if (!flushing_ && Clock::now() < next.due) {
                wake_.wait_until(lock, next.due);
                continue;
            }
            queue_.pop_front();
            // The entry has left the queue but its completion has not run; this count keeps Flush
            // waiting meanwhile. The lock is dropped so that a completion can itself submit, which
            // takes the same mutex.
            ++running_;
            lock.unlock();
            Complete(next);
            lock.lock();
            --running_;
        }
    }

    void Complete(const Pending& pending) {
        if (pending.completion.call) pending.completion.call(pending.completion.target);
        if (pending.completion.release) pending.completion.release(pending.completion.target);
        std::lock_guard lock(looksMutex);
        looks[pending.entity.hash].completed = true;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Pending> queue_;
    bool flushing_ = false;
    bool held_ = false;
    int running_ = 0;
    std::thread thread_;
};

CompletionWorker& Worker() {
    static CompletionWorker* worker = new CompletionWorker();  // its thread runs for the process
    return *worker;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The name at 0x68 fills 8 bytes up to 0x70, and two reserved bytes then put the flag at 0x72.
static_assert(offsetof(PuppetPersistentState, gender) == 0x68);
static_assert(offsetof(PuppetPersistentState, flag) == 0x72);
#pragma GCC diagnostic pop

Class* AppearanceChanger::GetNativeType() { return changerClass; }
Class* PuppetPersistentState::GetNativeType() { return puppetStateClass; }

const void* RuntimeSystemsBlock() { return Tables().first; }

void GivePuppetState(Entity& entity) {
    Handle<PuppetPersistentState> state = MakeHandle<PuppetPersistentState>();
    entity.persistentState = state.Get();
    // The local handle ends with this function, so the entity keeps an owning one beside the raw
    // pointer.
    entity.ownedPersistentState = state;
}

// Returns a copy taken under the lock; an entity that never submitted gives a default look and
// adds no entry to the map.
EntityLook LookOf(EntityID entity) {
    CompletionWorker& worker = Worker();
    std::lock_guard lock(worker.looksMutex);
    auto found = worker.looks.find(entity.hash);
    return found == worker.looks.end() ? EntityLook{} : found->second;
}

void FlushAppearanceCompletions() { Worker().Flush(); }

void HoldAppearanceCompletions(bool hold) { Worker().Hold(hold); }

bool SubmitAppearanceBody(void* changer, const Handle<IScriptable>* entity, const AppearanceItemSpan* remove,
                          const AppearanceItemSpan* add, AppearanceCompletion* completion, bool) {
    (void)remove;
    // Without a changer or an entity, nothing is recorded or queued.
    if (!changer || !entity || !*entity) return false;
    EntityID id = static_cast<Entity*>(entity->Get())->entityId;
    CompletionWorker& worker = Worker();
    {
        std::lock_guard lock(worker.looksMutex);
        EntityLook& look = worker.looks[id.hash];
        look.submitted = true;
        look.completed = false;
        // Each submission replaces the previous keys; a null or empty list to add leaves none.
        look.addedKeys.clear();
        if (add) {
            for (uint64_t i = 0; i < add->Count(); ++i) look.addedKeys.push_back(add->begin[i].key);
        }
    }
    if (completion) worker.Add({Clock::now() + kCompletionDelay, id, *completion});
    return true;
}

void ApplyMorphTargetBody(void* manager, CName region, CName target, float) {
    if (!manager) return;
    static_cast<MorphTargetManagerComponent*>(static_cast<IScriptable*>(manager))->Apply(region, target);
}

void RegisterAppearanceChangerTypes(TypeSystem& types) {
    Class* scriptable = types.GetClass("IScriptable");
    changerClass = RegisterNativeClass<AppearanceChanger>(types, "worldRuntimeSystemEntityAppearanceChanger", scriptable);
    puppetStateClass = RegisterNativeClass<PuppetPersistentState>(types, "gamePuppetPS", scriptable);

    RuntimeTables& tables = Tables();
    // The static handle is never freed, so the raw pointer in the table stays valid, and a
    // repeated call reuses the same changer.
    static auto* world = new Handle<AppearanceChanger>(MakeHandle<AppearanceChanger>());
    tables.second[34] = world->Get();
    tables.first[1] = tables.second;
}

}  // namespace Engine
