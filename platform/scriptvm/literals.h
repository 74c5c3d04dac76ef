#pragma once
// The values of the scripts' name, record-id and resource-path literals.
#include <cstdint>
#include <string_view>

namespace ScriptVM {

// t"Items.Foo": the CRC-32 of the text in the low 32 bits, its length in bits 32 to 39.
uint64_t RecordIdOf(std::string_view name);

// r"base\\path.ent": a leading quote and leading slashes are skipped; each run of slashes and
// backslashes becomes one backslash, A to Z become lower case; the text ends at a quote or after
// 216 characters; then FNV-1a 64 (0 for an empty text).
uint64_t ResourcePathHashOf(std::string_view path);

}  // namespace ScriptVM
