// assetpack: writes the C++ source of the launcher's built-in page table (launcher/app/
// asset_table.h) and of raw built-in files.
//
//   assetpack --out FILE.cpp --root FOLDER PATH... [--raw NAME=FILE]...
//
// Every PATH (relative to FOLDER, "/" as separator) becomes an entry "/PATH", compressed as one
// Brotli stream; the perfect hash's seed is searched until no two paths share a slot. Each --raw
// file becomes `std::string_view NAME()` in namespace app, uncompressed.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/app/asset_table.h"

namespace {

struct Packed {
    std::string path;
    std::string brotli;
    std::uint64_t size;
};

bool read_file(const std::filesystem::path& file, std::string* bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The best quality for the pages' texts; large pictures, which barely shrink, take a quicker one.
bool compress(const std::string& bytes, std::string* out) {
    int quality = bytes.size() <= 256 * 1024 ? BROTLI_MAX_QUALITY : 6;
    size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    out->resize(size == 0 ? bytes.size() + 1024 : size);
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out->data()))) {
        return false;
    }
    out->resize(size);
    return true;
}

// A C++ string literal of any bytes, split into lines; octal escapes always take three digits,
// so the character after one can never join it.
std::string literal(const std::string& bytes) {
    std::string text = "\"";
    size_t line = 0;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            text += char(c);
            line += 1;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            text += escaped;
            line += 4;
        }
        if (line >= 120) {
            text += "\"\n    \"";
            line = 0;
        }
    }
    return text + "\"";
}

// The smallest power of two of at least twice the entries, and the first seed that puts each
// path into a slot of its own.
std::vector<std::int32_t> perfect_slots(const std::vector<Packed>& packed, std::uint64_t* seed) {
    size_t size = 8;
    while (size < packed.size() * 2) {
        size *= 2;
    }
    for (*seed = 1;; ++*seed) {
        std::vector<std::int32_t> slots(size, -1);
        bool clash = false;
        for (size_t i = 0; i < packed.size() && !clash; ++i) {
            std::int32_t& slot = slots[app::asset_hash(packed[i].path, *seed) & (size - 1)];
            clash = slot >= 0;
            slot = std::int32_t(i);
        }
        if (!clash) {
            return slots;
        }
    }
}

std::string source(const std::vector<Packed>& packed, const std::vector<std::pair<std::string, std::string>>& raw) {
    std::uint64_t seed = 0;
    std::vector<std::int32_t> slots = perfect_slots(packed, &seed);
    std::ostringstream out;
    out << "// Made by tools/assetpack from the launcher's page folder. Do not edit.\n"
        << "#include <string_view>\n\n#include \"launcher/app/asset_table.h\"\n\nnamespace app {\nnamespace {\n\n";
    for (size_t i = 0; i < packed.size(); ++i) {
        out << "constexpr char kData" << i << "[] =\n    " << literal(packed[i].brotli) << ";\n";
    }
    out << "\nconstexpr AssetEntry kEntries[] = {\n";
    for (size_t i = 0; i < packed.size(); ++i) {
        out << "    {" << literal(packed[i].path) << ", {kData" << i << ", " << packed[i].brotli.size() << "}, "
            << packed[i].size << "u},\n";
    }
    if (packed.empty()) {
        out << "    {\"\", {}, 0u},\n";
    }
    out << "};\n\nconstexpr std::int32_t kSlots[] = {";
    for (size_t i = 0; i < slots.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << slots[i] << ",";
    }
    out << "\n};\n\n}  // namespace\n\nconst AssetTable& embedded_assets() {\n"
        << "    static const AssetTable table{" << seed << "u, kSlots, {kEntries, " << packed.size() << "}};\n"
        << "    return table;\n}\n";
    for (const auto& [name, bytes] : raw) {
        out << "\nstd::string_view " << name << "() {\n    static constexpr char kBytes[] =\n        " << literal(bytes)
            << ";\n    return {kBytes, " << bytes.size() << "};\n}\n";
    }
    out << "\n}  // namespace app\n";
    return out.str();
}

int usage() {
    std::cerr << "usage: assetpack --out FILE.cpp --root FOLDER PATH... [--raw NAME=FILE]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out;
    std::filesystem::path root;
    std::vector<std::string> paths;
    std::vector<std::pair<std::string, std::filesystem::path>> raw_files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--out" || arg == "--root" || arg == "--raw") && i + 1 >= argc) {
            return usage();
        }
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--root") {
            root = argv[++i];
        } else if (arg == "--raw") {
            std::string spec = argv[++i];
            size_t equals = spec.find('=');
            if (equals == std::string::npos) {
                return usage();
            }
            raw_files.emplace_back(spec.substr(0, equals), spec.substr(equals + 1));
        } else {
            paths.push_back(arg);
        }
    }
    if (out.empty() || (root.empty() && !paths.empty())) {
        return usage();
    }
    std::vector<Packed> packed;
    for (const std::string& path : paths) {
        Packed entry{"/" + path, "", 0};
        std::string bytes;
        if (!read_file(root / path, &bytes) || !compress(bytes, &entry.brotli)) {
            std::cerr << "assetpack: cannot pack " << (root / path) << "\n";
            return 1;
        }
        entry.size = bytes.size();
        packed.push_back(std::move(entry));
    }
    std::vector<std::pair<std::string, std::string>> raw;
    for (const auto& [name, file] : raw_files) {
        std::string bytes;
        if (!read_file(file, &bytes)) {
            std::cerr << "assetpack: cannot read " << file << "\n";
            return 1;
        }
        raw.emplace_back(name, std::move(bytes));
    }
    std::ofstream written(out, std::ios::binary | std::ios::trunc);
    written << source(packed, raw);
    return written.flush() ? 0 : 1;
}
