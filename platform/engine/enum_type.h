#pragma once
// Enumeration types: a signed integer of 1, 2, 4 or 8 bytes with named values. The engine's
// own enumerations start without names (their values are numbers to native code); the
// declaration of the enumeration that the scripts read gives the names. A value need not be one
// of the named ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/type.h"

namespace Engine {

class EnumType final : public IType {
public:
    EnumType(std::string name, uint8_t size);

    TypeKind Kind() const override { return TypeKind::Enum; }
    size_t Size() const override { return size_; }
    size_t Alignment() const override { return size_; }
    void Construct(void* memory) const override { Write(memory, 0); }
    void Destruct(void*) const override {}
    void Assign(void* target, const void* source) const override { Write(target, Read(source)); }

    int64_t Read(const void* value) const;
    // Keeps the low bytes of a value too wide for the type.
    void Write(void* value, int64_t number) const;

    void SetValues(std::vector<std::pair<std::string, int64_t>> values) { values_ = std::move(values); }
    const std::vector<std::pair<std::string, int64_t>>& Values() const { return values_; }
    std::optional<int64_t> ValueOf(std::string_view name) const;
    // The first name of the value; empty when the value has none.
    std::string_view NameOf(int64_t number) const;

private:
    uint8_t size_;
    std::vector<std::pair<std::string, int64_t>> values_;
};

}  // namespace Engine
