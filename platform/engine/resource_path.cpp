/*
 * Normalizes a path into one spelling and hashes that, so different ways of writing a path meet in
 * one number.
 */
#include "platform/engine/resource_path.h"

#include <string>

#include "platform/engine/cname.h"

namespace Engine {
namespace {

constexpr size_t kLongestPath = 216;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

uint64_t ResourcePathHash(std::string_view path) {
    if (!path.empty() && (path.front() == '"' || path.front() == '\'')) path.remove_prefix(1);
    while (!path.empty() && IsSeparator(path.front())) path.remove_prefix(1);
    std::string normal;
    // The limit counts normalized characters, not input: a run of ten slashes uses up one.
    for (size_t i = 0; i < path.size() && normal.size() < kLongestPath; ++i) {
        char c = path[i];
        if (c == '"' || c == '\'') break;
        if (IsSeparator(c)) {
            // A trailing separator is kept: "/Base//Mesh/" becomes "base\mesh\", which hashes
            // differently from "base\mesh".
            if (normal.empty() || normal.back() != '\\') normal += '\\';
            continue;
        }
        normal += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normal.empty() ? 0 : Fnv1a64(normal);
}

}  // namespace Engine
