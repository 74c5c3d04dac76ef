/*
 * Computes the layout of struct values and makes, copies and ends them through their fields'
 * types. Both constructors and Redefine end in FindRuns, which decides between two paths: byte
 * runs for structs of numbers only, field by field for the rest. The flag and the runs are derived
 * from the fields and must be found anew whenever those change.
 */
#include "platform/engine/struct_type.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Engine {
namespace {

// A number type: zero bytes are its zero, its bytes are its value and it holds nothing.
template <class... T>
bool IsOneOf(const IType* type) {
    return ((dynamic_cast<const ValueType<T>*>(type) != nullptr) || ...);
}

// A nested struct does not count, even one of numbers only, so a struct that holds one takes the
// field-by-field path.
bool IsNumber(const IType* type) {
    return IsOneOf<bool, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double>(type);
}

}  // namespace

// Appends to out without clearing it. From start 0, a Bool, an Int32 and a Bool land at 0, 4 and
// 8; the end, 9, is rounded up to a size of 12 with alignment 4.
std::pair<size_t, size_t> LayOutFields(const std::vector<std::pair<std::string, IType*>>& fields, size_t start,
                                       std::vector<Property>& out) {
    size_t offset = start;
    size_t alignment = 1;
    for (const auto& [name, type] : fields) {
        size_t align = type->Alignment();
        offset = (offset + align - 1) / align * align;
        out.push_back({name, type, static_cast<uint32_t>(offset)});
        offset += type->Size();
        alignment = std::max(alignment, align);
    }
    return {(offset + alignment - 1) / alignment * alignment, alignment};
}

StructType::StructType(std::string name, size_t size, size_t alignment, std::vector<Property> fields)
    : IType(std::move(name)), size_(size), alignment_(alignment), fields_(std::move(fields)) {
    FindRuns();
}

StructType::StructType(std::string name, const std::vector<std::pair<std::string, IType*>>& fields)
    : IType(std::move(name)) {
    Redefine(fields);
}

void StructType::Redefine(const std::vector<std::pair<std::string, IType*>>& fields) {
    fields_.clear();
    auto [size, alignment] = LayOutFields(fields, 0, fields_);
    // A struct without fields still takes one byte, as in C++, so that neighbouring values have
    // distinct addresses.
    size_ = std::max<size_t>(size, 1);
    alignment_ = alignment;
    FindRuns();
}

// Joins fields that touch: four floats at 0, 4, 8 and 12 make one run of 16 bytes, while a Bool at
// 0 and an Int32 at 4 stay two runs because of the gap.
void StructType::FindRuns() {
    runs_.clear();
    numbersOnly_ = std::all_of(fields_.begin(), fields_.end(), [](const Property& f) { return IsNumber(f.type); });
    if (!numbersOnly_) return;
    // Sorts a copy, since joining needs neighbours in order of offset while fields_ keeps its
    // declared order.
    std::vector<Property> sorted = fields_;
    std::sort(sorted.begin(), sorted.end(), [](const Property& a, const Property& b) { return a.offset < b.offset; });
    for (const Property& field : sorted) {
        auto length = static_cast<uint32_t>(field.type->Size());
        if (!runs_.empty() && runs_.back().offset + runs_.back().length == field.offset) {
            runs_.back().length += length;
        } else {
            runs_.push_back({field.offset, length});
        }
    }
}

// For raw memory only: zeroing a live value would lose what its fields hold. The whole size is
// cleared, padding included.
void StructType::Construct(void* memory) const {
    std::memset(memory, 0, size_);
    if (numbersOnly_) return;
    for (const Property& field : fields_) field.type->Construct(static_cast<char*>(memory) + field.offset);
}

void StructType::Destruct(void* memory) const {
    if (numbersOnly_) return;
    for (const Property& field : fields_) field.type->Destruct(static_cast<char*>(memory) + field.offset);
}

// Bytes that no field covers are not copied. The early return also keeps memcpy from getting
// overlapping ranges.
void StructType::Assign(void* target, const void* source) const {
    if (target == source) return;
    if (numbersOnly_) {
        for (const Run& run : runs_) {
            std::memcpy(static_cast<char*>(target) + run.offset, static_cast<const char*>(source) + run.offset, run.length);
        }
        return;
    }
    for (const Property& field : fields_) {
        field.type->Assign(static_cast<char*>(target) + field.offset, static_cast<const char*>(source) + field.offset);
    }
}

// The pointer goes into fields_ and is valid only until the next Redefine.
const Property* StructType::FindField(std::string_view name) const {
    for (const Property& field : fields_) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

}  // namespace Engine
