#pragma once
// Struct types: a value made of named fields at fixed offsets (Vector4, EntityID, the scripts'
// own structs). Making, copying and ending a struct value does so field by field, so a struct
// may hold strings, handles and arrays; a struct of numbers only is zeroed, copied in runs of
// bytes and left alone at its end (Vector4 and EntityID travel with nearly every script call). An engine struct lies over its C++ layout; a struct that
// the scripts define is laid out from its fields in order. Statics of a struct hang on its
// holder class (struct_statics.h).
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/type.h"

namespace Engine {

class StructType final : public IType {
public:
    // Fields at the given offsets of a value of `size` bytes (a C++ struct's layout).
    StructType(std::string name, size_t size, size_t alignment, std::vector<Property> fields);
    // Fields laid out in order, each at its type's alignment.
    StructType(std::string name, const std::vector<std::pair<std::string, IType*>>& fields);

    TypeKind Kind() const override { return TypeKind::Struct; }
    size_t Size() const override { return size_; }
    size_t Alignment() const override { return alignment_; }
    void Construct(void* memory) const override;
    void Destruct(void* memory) const override;
    void Assign(void* target, const void* source) const override;

    const std::vector<Property>& Fields() const { return fields_; }
    // Whether every field is a number, so that a value is plain bytes.
    bool NumbersOnly() const { return numbersOnly_; }
    // Null when the struct has no field of that name.
    const Property* FindField(std::string_view name) const;

    // A script struct defined again (a reload): new fields, new layout. Values of the old layout
    // must be gone.
    void Redefine(const std::vector<std::pair<std::string, IType*>>& fields);

private:
    // A byte run of number fields: copied as it is.
    struct Run {
        uint32_t offset;
        uint32_t length;
    };
    // Whether every field is a number, and the runs they make; called whenever the fields change.
    void FindRuns();

    size_t size_ = 0;
    size_t alignment_ = 1;
    std::vector<Property> fields_;
    bool numbersOnly_ = false;
    std::vector<Run> runs_;
};

// Lays fields out in order; returns the size (a multiple of the alignment) and the alignment.
std::pair<size_t, size_t> LayOutFields(const std::vector<std::pair<std::string, IType*>>& fields, size_t start,
                                       std::vector<Property>& out);

}  // namespace Engine
