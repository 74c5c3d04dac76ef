/*
 * Lets code that knows a value only as raw memory build, copy, destroy and read a strong or weak
 * handle. A flag fixed at construction picks which of the two handle classes the memory is treated
 * as, so a value must stay with the type object that constructed it.
 */
#include "platform/engine/handle_type.h"

namespace Engine {

using StrongValue = Handle<IScriptable>;
using WeakValue = WeakHandle<IScriptable>;

HandleType::HandleType(Class* inner, bool weak)
    : IType((weak ? "whandle:" : "handle:") + inner->Name()), inner_(inner), weak_(weak) {}

size_t HandleType::Size() const { return weak_ ? sizeof(WeakValue) : sizeof(StrongValue); }

size_t HandleType::Alignment() const { return weak_ ? alignof(WeakValue) : alignof(StrongValue); }

void HandleType::Construct(void* memory) const {
    if (weak_) {
        new (memory) WeakValue();
        return;
    }
    new (memory) StrongValue();
}

void HandleType::Destruct(void* memory) const {
    if (weak_) {
        static_cast<WeakValue*>(memory)->~WeakValue();
        return;
    }
    static_cast<StrongValue*>(memory)->~StrongValue();
}

// The target must already hold a constructed value, since its old reference is released by the
// copy.
void HandleType::Assign(void* target, const void* source) const {
    if (weak_) {
        *static_cast<WeakValue*>(target) = *static_cast<const WeakValue*>(source);
        return;
    }
    *static_cast<StrongValue*>(target) = *static_cast<const StrongValue*>(source);
}

IScriptable* HandleType::Referent(const void* value) const {
    if (weak_) {
        const auto* reference = static_cast<const WeakValue*>(value);
        // A weak value keeps its pointer after the object dies, so the count decides. The pointer
        // returned adds no reference.
        return reference->Expired() ? nullptr : reference->instance;
    }
    return static_cast<const StrongValue*>(value)->instance;
}

}  // namespace Engine
