/*
 * Implements a growable array whose element type is known only at run time, through that type's
 * Construct, Assign and Destruct. Slots below size hold constructed elements and those from size
 * to capacity are raw memory. Reserve is the one place that replaces the buffer, so pointers into
 * the array last only until it grows.
 */
#include "platform/engine/array_type.h"

#include <algorithm>

#include "platform/engine/memory.h"

namespace Engine {
namespace {

// Rounds the size up to the alignment so that every element is aligned: size 12 with alignment 8
// gives (12 + 7) / 8 * 8 = 16.
size_t StrideOf(const IType* element) {
    size_t align = element->Alignment();
    return (element->Size() + align - 1) / align * align;
}

}  // namespace

ArrayType::ArrayType(IType* element)
    : IType("array:" + element->Name()), element_(element), stride_(StrideOf(element)) {}

void ArrayType::Construct(void* memory) const { new (memory) ArrayValue(); }

void ArrayType::Destruct(void* memory) const {
    auto& array = *static_cast<ArrayValue*>(memory);
    Resize(&array, 0);
    if (array.data) FreeTypeObject(array.data);
    array = ArrayValue();
}

void ArrayType::Assign(void* target, const void* source) const {
    // Emptying the target below would also empty the source if both were the same array.
    if (target == source) return;
    const auto& from = *static_cast<const ArrayValue*>(source);
    Resize(target, 0);
    Reserve(*static_cast<ArrayValue*>(target), from.size);
    for (uint32_t i = 0; i < from.size; ++i) Insert(target, i, At(source, i));
}

void* ArrayType::At(void* array, uint32_t index) const {
    return static_cast<char*>(static_cast<ArrayValue*>(array)->data) + index * stride_;
}

const void* ArrayType::At(const void* array, uint32_t index) const {
    return static_cast<const char*>(static_cast<const ArrayValue*>(array)->data) + index * stride_;
}

// Elements move one at a time through T: a string's bytes may point into the string itself.
void ArrayType::Reserve(ArrayValue& array, uint32_t capacity) const {
    if (capacity <= array.capacity) return;
    // At least doubles, with a minimum of 4: a full array of 4 that needs 5 grows to 8, one that
    // needs 20 grows to 20.
    uint32_t grown = std::max<uint32_t>({capacity, array.capacity * 2, 4});
    void* data = AllocateTypeObject(grown * stride_, element_->Alignment());
    for (uint32_t i = 0; i < array.size; ++i) {
        void* from = static_cast<char*>(array.data) + i * stride_;
        void* to = static_cast<char*>(data) + i * stride_;
        element_->Construct(to);
        element_->Assign(to, from);
        element_->Destruct(from);
    }
    if (array.data) FreeTypeObject(array.data);
    array.data = data;
    array.capacity = grown;
}

void ArrayType::Resize(void* memory, uint32_t size) const {
    auto& array = *static_cast<ArrayValue*>(memory);
    while (array.size > size) element_->Destruct(At(memory, --array.size));
    // Does nothing after a shrink, so the buffer keeps its capacity.
    Reserve(array, size);
    while (array.size < size) element_->Construct(At(memory, array.size++));
}

void ArrayType::Insert(void* memory, uint32_t index, const void* value) const {
    auto& array = *static_cast<ArrayValue*>(memory);
    const char* begin = static_cast<const char*>(array.data);
    bool inside = begin && value >= begin && value < begin + array.size * stride_;
    if (inside) {
        // An element of this very array, which growing would move: insert a copy of it.
        void* copy = AllocateTypeObject(element_->Size(), element_->Alignment());
        element_->Construct(copy);
        element_->Assign(copy, value);
        // The copy lies outside the buffer, so this call takes the ordinary path and recurses no
        // further.
        Insert(memory, index, copy);
        element_->Destruct(copy);
        FreeTypeObject(copy);
        return;
    }
    Reserve(array, array.size + 1);
    element_->Construct(At(memory, array.size));
    // Shifts from the end so that no element is overwritten before it is moved: inserting x at 1
    // in [a, b, c] gives [a, b, c, c], [a, b, b, c], then [a, x, b, c]. The index may equal size,
    // which appends.
    for (uint32_t i = array.size; i > index; --i) element_->Assign(At(memory, i), At(memory, i - 1));
    ++array.size;
    element_->Assign(At(memory, index), value);
}

void ArrayType::Erase(void* memory, uint32_t index) const {
    auto& array = *static_cast<ArrayValue*>(memory);
    // Closes the gap by assignment, which leaves the last slot as the surplus one to destroy;
    // index must be below size.
    for (uint32_t i = index; i + 1 < array.size; ++i) element_->Assign(At(memory, i), At(memory, i + 1));
    element_->Destruct(At(memory, --array.size));
}

}  // namespace Engine
