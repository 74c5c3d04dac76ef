#pragma once
// The type "array:T": a growable sequence of T values. A value is an ArrayValue; its elements
// live in one block from the engine's allocator and are made, copied and ended through T, so
// an array may hold strings, handles, structs and arrays. Copying an array copies its elements.
#include <cstdint>

#include "platform/engine/type.h"

namespace Engine {

struct ArrayValue {
    void* data = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
};

class ArrayType final : public IType {
public:
    explicit ArrayType(IType* element);

    TypeKind Kind() const override { return TypeKind::Array; }
    size_t Size() const override { return sizeof(ArrayValue); }
    size_t Alignment() const override { return alignof(ArrayValue); }
    void Construct(void* memory) const override;
    void Destruct(void* memory) const override;
    void Assign(void* target, const void* source) const override;

    IType* Element() const { return element_; }

    static uint32_t Length(const void* array) { return static_cast<const ArrayValue*>(array)->size; }
    // The element at `index`, which must be below the length.
    void* At(void* array, uint32_t index) const;
    const void* At(const void* array, uint32_t index) const;
    // New elements hold T's default; elements past the new size end.
    void Resize(void* array, uint32_t size) const;
    // A copy of `value` at `index` (at most the length); later elements move up.
    void Insert(void* array, uint32_t index, const void* value) const;
    // Ends the element at `index` (below the length); later elements move down.
    void Erase(void* array, uint32_t index) const;

private:
    void Reserve(ArrayValue& array, uint32_t capacity) const;

    IType* element_;
    size_t stride_;
};

}  // namespace Engine
