#pragma once
// The types "handle:X" and "whandle:X": a strong or a weak reference to an instance of class X
// (or of a class derived from it). Values are Handle<IScriptable> and WeakHandle<IScriptable>,
// which have the same layout for every class.
#include "platform/engine/class_type.h"
#include "platform/engine/handle.h"

namespace Engine {

class HandleType final : public IType {
public:
    HandleType(Class* inner, bool weak);

    TypeKind Kind() const override { return weak_ ? TypeKind::WeakHandle : TypeKind::Handle; }
    size_t Size() const override;
    size_t Alignment() const override;
    void Construct(void* memory) const override;
    void Destruct(void* memory) const override;
    void Assign(void* target, const void* source) const override;

    Class* Inner() const { return inner_; }

    // The object a value of this type refers to (null for an empty or expired reference).
    IScriptable* Referent(const void* value) const;

private:
    Class* inner_;
    bool weak_;
};

}  // namespace Engine
