/*
 * Walks the bytes once from the front, one sequence at a time. An ASCII byte is judged directly; a
 * longer sequence is sized from its lead byte, joined with its continuation bytes and then judged
 * as a code point. The first fault ends the walk with false, so nothing is repaired or skipped.
 */
#include "plugin/packages/lua/clean_utf8.h"

#include <cstdint>

namespace Vantorel::Scripting {
namespace {

bool IsAllowedAscii(uint8_t byte) {
    if (byte == '\t' || byte == '\n' || byte == '\r') return true;
    return byte >= 32 && byte != 127;
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Length of the sequence a lead byte opens and the smallest code point it may carry;
// 0 for a byte that cannot start a sequence.
struct Lead {
    size_t length;
    uint32_t minimum;
    uint32_t bits;
};

Lead ReadLead(uint8_t byte) {
    if ((byte & 0xE0) == 0xC0) return {2, 0x80, byte & 0x1Fu};
    if ((byte & 0xF0) == 0xE0) return {3, 0x800, byte & 0x0Fu};
    if ((byte & 0xF8) == 0xF0) return {4, 0x10000, byte & 0x07u};
    return {0, 0, 0};
}

}  // namespace

bool IsCleanUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte < 0x80) {
            if (!IsAllowedAscii(byte)) return false;
            ++i;
            continue;
        }
        const Lead lead = ReadLead(byte);
        // This must come before the inner loop, which reads bytes[i + k] without a bounds test of
        // its own.
        if (lead.length == 0 || bytes.size() - i < lead.length) return false;
        uint32_t code = lead.bits;
        for (size_t k = 1; k < lead.length; ++k) {
            const auto next = static_cast<uint8_t>(bytes[i + k]);
            if (!IsContinuation(next)) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // C0 80 joins to 0, below the two-byte minimum 0x80, and fails here.
        if (code < lead.minimum || code > 0x10FFFF) return false;
        if (code >= 0xD800 && code <= 0xDFFF) return false;
        i += lead.length;
    }
    return true;
}

}  // namespace Vantorel::Scripting
