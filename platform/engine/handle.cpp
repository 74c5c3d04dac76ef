#include "platform/engine/handle.h"

#include "platform/engine/added_fields.h"
#include "platform/engine/address_table.h"
#include "platform/engine/entity.h"
#include "platform/engine/memory.h"

namespace Engine {

IScriptable::~IScriptable() {
    if (auto* type = dynamic_cast<ScriptClass*>(scriptClass)) type->DestructFields(this);
    ReleaseAddedFields(this);
}

RefCount* AcquireStrongForObject(IScriptable* object) {
    if (object->selfRef && TryAddStrong(object->selfRef)) return object->selfRef;
    auto* block = static_cast<RefCount*>(AllocateTypeObject(sizeof(RefCount), alignof(RefCount)));
    new (block) RefCount{{1}, {1}};
    object->selfRef = block;
    return block;
}

void AddStrong(RefCount* refCount) { refCount->strong.fetch_add(1); }

bool TryAddStrong(RefCount* refCount) {
    int32_t count = refCount->strong.load();
    while (count > 0) {
        if (refCount->strong.compare_exchange_weak(count, count + 1)) return true;
    }
    return false;
}

void ReleaseStrong(IScriptable* object, RefCount* refCount) {
    if (refCount->strong.fetch_sub(1) != 1) return;
    object->selfRef = nullptr;
    // An entity leaves the engine's threads while it is still whole. Not a virtual operation:
    // engine classes keep the game's operation tables, where every slot has its place.
    if (auto* entity = dynamic_cast<Entity*>(object)) entity->Uninitialize();
    void* memory = dynamic_cast<void*>(object);  // the allocation starts at the most derived object
    object->~IScriptable();
    FreeTypeObject(memory);
    ReleaseWeak(refCount);  // the one weak count that all strong references shared
}

void AddWeak(RefCount* refCount) { refCount->weak.fetch_add(1); }

void ReleaseWeak(RefCount* refCount) {
    if (refCount->weak.fetch_sub(1) != 1) return;
    refCount->~RefCount();
    FreeTypeObject(refCount);
}

void ReleaseWeakReferenceBody(WeakReference* reference) {
    if (reference->refCount) ReleaseWeak(reference->refCount);
    reference->instance = nullptr;
    reference->refCount = nullptr;
}

void ReleaseWeakReference(WeakReference* reference) {
    static const auto routine =
        reinterpret_cast<ReleaseWeakReferenceFn>(ResolveAddress(kReleaseWeakReferenceAddressId));
    routine(reference);
}

}  // namespace Engine
