/*
 * Holds events for entities in one process-wide queue behind a mutex until the engine raises or
 * drops them. Script calls and engine calls both enter through QueueEntityEvent.
 */
#include "platform/engine/entity_events.h"

#include <mutex>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/native_function.h"

namespace Engine {
namespace {

struct QueuedEvent {
    // Weak, so a waiting event doesn't keep its entity alive; the event itself is held strongly
    // until raised.
    WeakHandle<IScriptable> entity;
    Handle<IScriptable> event;
};

// Scripts may queue from any thread the machine runs them on.
struct EventQueue {
    std::mutex mutex;
    std::vector<QueuedEvent> waiting;
};

EventQueue& Queue() {
    static EventQueue queue;
    return queue;
}

void QueueEvent(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    QueueEntityEvent(Handle<IScriptable>(context), std::move(event));
}

}  // namespace

void QueueEntityEvent(const Handle<IScriptable>& entity, Handle<IScriptable> event) {
    if (!entity || !event) return;
    EventQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    queue.waiting.push_back({WeakHandle<IScriptable>(entity), std::move(event)});
}

void RaiseQueuedEvents() {
    std::vector<QueuedEvent> due;
    {
        EventQueue& queue = Queue();
        std::lock_guard lock(queue.mutex);
        // Taking the whole list lets the callbacks run without the lock; a callback that queues
        // again would otherwise block on this non-recursive mutex.
        due.swap(queue.waiting);
    }
    for (const QueuedEvent& queued : due) {
        // The strong handle keeps the entity alive while its callbacks run.
        Handle<IScriptable> entity = queued.entity.Lock();
        if (entity) RaiseEvent(entity.Get(), queued.event);
    }
}

void DropQueuedEvents() {
    EventQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    queue.waiting.clear();
}

void RegisterEntityEventTypes(TypeSystem& types) {
    AddNativeFunction(FunctionKind::Member, types.GetClass("entEntity"), "QueueEvent", &QueueEvent, {"handle:redEvent"}, "");
}

}  // namespace Engine
