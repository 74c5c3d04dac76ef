/*
 * Reads and writes enumeration values of each supported width as 64-bit integers, and looks names
 * up both ways by searching the value list in order.
 */
#include "platform/engine/enum_type.h"

#include <cstring>

namespace Engine {

EnumType::EnumType(std::string name, uint8_t size) : IType(std::move(name)), size_(size) {}

int64_t EnumType::Read(const void* value) const {
    switch (size_) {
        // The signed types extend the sign: a byte of 0xFF reads as -1, not 255.
        case 1: return *static_cast<const int8_t*>(value);
        case 2: return *static_cast<const int16_t*>(value);
        case 4: return *static_cast<const int32_t*>(value);
        default: return *static_cast<const int64_t*>(value);
    }
}

void EnumType::Write(void* value, int64_t number) const {
    switch (size_) {
        // 300 in one byte becomes 44, its low eight bits.
        case 1: *static_cast<int8_t*>(value) = static_cast<int8_t>(number); return;
        case 2: *static_cast<int16_t*>(value) = static_cast<int16_t>(number); return;
        case 4: *static_cast<int32_t*>(value) = static_cast<int32_t>(number); return;
        default: *static_cast<int64_t*>(value) = number; return;
    }
}

std::optional<int64_t> EnumType::ValueOf(std::string_view name) const {
    for (const auto& [valueName, number] : values_) {
        if (valueName == name) return number;
    }
    return std::nullopt;
}

std::string_view EnumType::NameOf(int64_t number) const {
    for (const auto& [valueName, value] : values_) {
        // Two names may share a number; the one listed first wins.
        if (value == number) return valueName;
    }
    return {};
}

}  // namespace Engine
