#pragma once
// A growing little-endian byte buffer for outgoing records. A length that the wire cannot
// carry (a WireString over 4 GiB) marks the buffer failed instead of writing a wrong length.
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace Vantorel::Wire {

class ByteWriter {
public:
    void PutU8(uint8_t value) { bytes_.push_back(value); }
    void PutU16(uint16_t value) { PutLittleEndian(value); }
    void PutU32(uint32_t value) { PutLittleEndian(value); }
    void PutU64(uint64_t value) { PutLittleEndian(value); }
    void PutF32(float value) {
        uint32_t raw;
        std::memcpy(&raw, &value, sizeof raw);
        PutLittleEndian(raw);
    }
    void PutBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void PutText(std::string_view text) {
        PutBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
    // u32 byte length, then the bytes, no terminator.
    void PutWireString(std::string_view text);

    bool ok() const { return ok_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    template <typename T>
    void PutLittleEndian(T value) {
        for (size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    std::vector<uint8_t> bytes_;
    bool ok_ = true;
};

}  // namespace Vantorel::Wire
