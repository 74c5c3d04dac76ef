#pragma once
// The version block that Windows programs carry (the VS_VERSIONINFO resource): the fixed file
// information and a string table with texts such as "ProductVersion", as GetFileVersionInfo and
// VerQueryValue read them and as PowerShell shows them in a file's VersionInfo. A program of this
// machine carries the block among its bytes (the stand-in game does); the reader finds it by its
// key "VS_VERSION_INFO" in UTF-16.
//
// The writer works at compile time as well, so that a program can hold its block as a constant.
// It takes ASCII texts; a table is written for language 0409 and code page 04b0 (US English,
// UTF-16).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Win {

inline constexpr size_t kMaxVersionBlockBytes = 1024;

struct VersionString {
    std::string_view key;
    std::string_view value;
};

struct VersionBlock {
    std::array<unsigned char, kMaxVersionBlockBytes> bytes{};
    size_t size = 0;  // 0 when the texts do not fit

    std::string_view View() const { return {reinterpret_cast<const char*>(bytes.data()), size}; }
};

namespace version_block_detail {

struct Writer {
    VersionBlock block;
    bool overflow = false;

    constexpr void Byte(unsigned v) {
        if (block.size >= kMaxVersionBlockBytes) {
            overflow = true;
            return;
        }
        block.bytes[block.size++] = static_cast<unsigned char>(v & 0xFF);
    }
    constexpr void Word(unsigned v) {
        Byte(v);
        Byte(v >> 8);
    }
    constexpr void Dword(uint32_t v) {
        Word(v & 0xFFFF);
        Word(v >> 16);
    }
    constexpr void Align() {
        while (block.size % 4 != 0 && !overflow) Byte(0);
    }
    constexpr void Key(std::string_view key) {
        for (char c : key) Word(static_cast<unsigned char>(c));
        Word(0);
        Align();
    }
    // Starts a structure: its length is patched by End.
    constexpr size_t Begin(unsigned valueLength, unsigned type, std::string_view key) {
        size_t start = block.size;
        Word(0);
        Word(valueLength);
        Word(type);
        Key(key);
        return start;
    }
    constexpr void End(size_t start) {
        if (overflow) return;
        size_t length = block.size - start;
        block.bytes[start] = static_cast<unsigned char>(length & 0xFF);
        block.bytes[start + 1] = static_cast<unsigned char>(length >> 8);
    }
};

}  // namespace version_block_detail

// The block of a program whose product (and file) version is major.minor.0.0, with the texts given.
template <size_t N>
constexpr VersionBlock BuildVersionBlock(uint16_t major, uint16_t minor, const std::array<VersionString, N>& strings) {
    version_block_detail::Writer w;
    size_t root = w.Begin(52, 0, "VS_VERSION_INFO");
    const uint32_t versionMs = uint32_t{major} << 16 | minor;
    for (uint32_t field : {0xFEEF04BDu, 0x00010000u, versionMs, 0u, versionMs, 0u, 0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u}) {
        w.Dword(field);  // VS_FIXEDFILEINFO: signature, structure version, versions, flags, OS, type
    }
    w.Align();
    size_t fileInfo = w.Begin(0, 1, "StringFileInfo");
    size_t table = w.Begin(0, 1, "040904b0");
    for (const VersionString& entry : strings) {
        w.Align();
        size_t text = w.Begin(static_cast<unsigned>(entry.value.size() + 1), 1, entry.key);
        for (char c : entry.value) w.Word(static_cast<unsigned char>(c));
        w.Word(0);
        w.End(text);
    }
    w.End(table);
    w.End(fileInfo);
    w.Align();
    size_t varInfo = w.Begin(0, 1, "VarFileInfo");
    size_t translation = w.Begin(4, 0, "Translation");
    w.Word(0x0409);
    w.Word(0x04B0);
    w.End(translation);
    w.End(varInfo);
    w.End(root);
    if (w.overflow) return {};
    return w.block;
}

// The text of `key` in the first string table of the first version block among `fileBytes`, as
// UTF-8; none when there is no well-formed block or it has no such text.
std::optional<std::string> QueryVersionString(std::string_view fileBytes, std::string_view key);

}  // namespace Win
