/*
 * Keeps a variant's value in a heap buffer sized by its runtime type, and registers the
 * script-side struct.
 */
#include "platform/engine/variant.h"

#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"

namespace Engine {

Variant::Held::Held(const IType* type, const void* value) : type(type), bytes(new std::byte[type->Size()]) {
    // The buffer is raw memory, so a live object must exist before Assign copies into it.
    type->Construct(bytes.get());
    type->Assign(bytes.get(), value);
}

// The byte array knows no type; the value must be destructed before its memory goes.
Variant::Held::~Held() { type->Destruct(bytes.get()); }

Variant::Variant(const IType* type, const void* value) : held_(std::make_shared<const Held>(type, value)) {}

void RegisterVariantType(TypeSystem& types) {
    // The scripts see a struct without fields; the value travels in a hidden one.
    static ValueType<Variant> held("VariantValue");
    static StructType variant("Variant", sizeof(Variant), alignof(Variant), {{"value", &held, 0}});
    types.RegisterType(&held, types.NextAsyncTypeId());
    types.RegisterType(&variant, types.NextAsyncTypeId());
}

}  // namespace Engine
