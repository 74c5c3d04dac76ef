#pragma once
// The game's "Variant": one value of any engine type, kept with its type. The scripts make one
// with "ToVariant" and hand it to blackboards; the value inside is shared by copies and never
// changes. The empty variant holds nothing.
#include <memory>

#include "platform/engine/type.h"

namespace Engine {

class TypeSystem;

class Variant {
public:
    Variant() = default;
    // A copy of the value at `value`, of type `type`.
    Variant(const IType* type, const void* value);

    const IType* Type() const { return held_ ? held_->type : nullptr; }
    // The value when it is of `type`, else null.
    const void* As(const IType* type) const { return held_ && held_->type == type ? held_->bytes.get() : nullptr; }

private:
    struct Held {
        Held(const IType* type, const void* value);
        ~Held();
        const IType* type;
        std::unique_ptr<std::byte[]> bytes;
    };
    std::shared_ptr<const Held> held_;
};

void RegisterVariantType(TypeSystem& types);

}  // namespace Engine
