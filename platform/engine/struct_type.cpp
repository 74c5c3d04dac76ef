#include "platform/engine/struct_type.h"

#include <algorithm>
#include <cstring>

namespace Engine {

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
    : IType(std::move(name)), size_(size), alignment_(alignment), fields_(std::move(fields)) {}

StructType::StructType(std::string name, const std::vector<std::pair<std::string, IType*>>& fields)
    : IType(std::move(name)) {
    Redefine(fields);
}

void StructType::Redefine(const std::vector<std::pair<std::string, IType*>>& fields) {
    fields_.clear();
    auto [size, alignment] = LayOutFields(fields, 0, fields_);
    size_ = std::max<size_t>(size, 1);
    alignment_ = alignment;
}

void StructType::Construct(void* memory) const {
    std::memset(memory, 0, size_);
    for (const Property& field : fields_) field.type->Construct(static_cast<char*>(memory) + field.offset);
}

void StructType::Destruct(void* memory) const {
    for (const Property& field : fields_) field.type->Destruct(static_cast<char*>(memory) + field.offset);
}

void StructType::Assign(void* target, const void* source) const {
    if (target == source) return;
    for (const Property& field : fields_) {
        field.type->Assign(static_cast<char*>(target) + field.offset, static_cast<const char*>(source) + field.offset);
    }
}

const Property* StructType::FindField(std::string_view name) const {
    for (const Property& field : fields_) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

}  // namespace Engine
