#pragma once
// Bounds-checked little-endian reads over received bytes. A read past the end yields 0 and
// leaves the reader failed, so a record is read field by field and checked once at its end.
#include <cstdint>
#include <cstring>
#include <span>

namespace Vantorel::Wire {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t U8() { return Read<uint8_t>(); }
    uint16_t U16() { return Read<uint16_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    int8_t I8() { return static_cast<int8_t>(Read<uint8_t>()); }
    int16_t I16() { return static_cast<int16_t>(Read<uint16_t>()); }
    int32_t I32() { return static_cast<int32_t>(Read<uint32_t>()); }
    float F32() {
        uint32_t raw = Read<uint32_t>();
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }

    bool ok() const { return ok_; }
    size_t Remaining() const { return bytes_.size() - offset_; }
    std::span<const uint8_t> Rest() const { return bytes_.subspan(offset_); }

private:
    template <typename T>
    T Read() {
        if (!ok_ || Remaining() < sizeof(T)) {
            ok_ = false;
            return 0;
        }
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T{bytes_[offset_ + i]} << (8 * i));
        offset_ += sizeof(T);
        return value;
    }

    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace Vantorel::Wire
