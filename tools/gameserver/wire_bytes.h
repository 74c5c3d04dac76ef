#pragma once
// Little-endian bytes as the game's wire carries them. The game server keeps its own reader and
// writer, written from the record tables and not shared with the plug-in, so that a layout
// fault in one cannot hide in the other.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GameServer {

class Writer {
public:
    Writer& U8(uint64_t v) { return Put(v, 1); }
    Writer& U16(uint64_t v) { return Put(v, 2); }
    Writer& U32(uint64_t v) { return Put(v, 4); }
    Writer& U64(uint64_t v) { return Put(v, 8); }
    Writer& F32(float f) {
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        return Put(raw, 4);
    }
    Writer& Bytes(std::span<const uint8_t> b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Writer& Text(std::string_view t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    Writer& Put(uint64_t v, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
};

// Reads fields in order; `short_` turns true at the first read past the end (which yields 0).
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : bytes_(b) {}
    uint64_t U8() { return Get(1); }
    uint64_t U16() { return Get(2); }
    uint64_t U32() { return Get(4); }
    uint64_t U64() { return Get(8); }
    float F32() {
        auto raw = static_cast<uint32_t>(Get(4));
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    }
    std::string String(size_t length) {
        if (bytes_.size() - at_ < length) {
            short_ = true;
            at_ = bytes_.size();
            return {};
        }
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return s;
    }
    std::span<const uint8_t> Rest() const { return bytes_.subspan(at_); }
    bool IsShort() const { return short_; }

private:
    uint64_t Get(size_t size) {
        if (bytes_.size() - at_ < size) {
            short_ = true;
            at_ = bytes_.size();
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < size; ++i) v |= uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += size;
        return v;
    }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool short_ = false;
};

std::string ToHex(std::span<const uint8_t> bytes);
// Pairs of hex digits, blanks ignored; false on anything else.
bool FromHex(std::string_view text, std::vector<uint8_t>& out);

}  // namespace GameServer
