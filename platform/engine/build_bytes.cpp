/*
 * Holds the bytes expected at the start of each function and compares them with the code in
 * memory. A swapped-in table replaces this build's own entries entirely until it is restored, and
 * changed ids apply on top of either. One mutex guards all of this state.
 */
#include "platform/engine/build_bytes.h"

#include <cstring>
#include <mutex>
#include <set>

#include "platform/engine/code_stub.h"

namespace Engine {
namespace {

struct ExpectedTable {
    std::mutex mutex;
    BuildBytesTable ownCode;
    std::optional<BuildBytesTable> swapped;
    // A set, so changing the same id twice has the effect of once.
    std::set<uint32_t> changed;
};

ExpectedTable& Table() {
    static ExpectedTable table;
    return table;
}

}  // namespace

std::optional<std::vector<uint8_t>> ExpectedBuildBytes(uint32_t addressId) {
    ExpectedTable& table = Table();
    std::lock_guard lock(table.mutex);
    std::vector<uint8_t> bytes;
    if (!table.swapped) {
        auto code = table.ownCode.find(addressId);
        BuildBytes own = StubLeadingBytes(addressId);
        // Bytes recorded by SetOwnBuildBytes take precedence over the stub's leading bytes.
        bytes = code != table.ownCode.end() ? code->second : std::vector<uint8_t>(own.begin(), own.end());
    } else {
        auto found = table.swapped->find(addressId);
        if (found == table.swapped->end()) return std::nullopt;
        bytes = found->second;
    }
    // Flipping every bit is certain to give a different byte, such as 0x48 becoming 0xB7.
    if (!bytes.empty() && table.changed.contains(addressId)) bytes[0] ^= 0xFF;
    return bytes;
}

void SetOwnBuildBytes(uint32_t bytesId, const void* code, size_t length) {
    ExpectedTable& state = Table();
    std::lock_guard lock(state.mutex);
    const auto* first = static_cast<const uint8_t*>(code);
    state.ownCode[bytesId].assign(first, first + length);
}

void ChangeExpectedBuildByte(uint32_t addressId) {
    ExpectedTable& state = Table();
    std::lock_guard lock(state.mutex);
    state.changed.insert(addressId);
}

bool MatchesGameBuild(uint32_t addressId, uintptr_t address) {
    if (address == 0) return false;
    std::optional<std::vector<uint8_t>> expected = ExpectedBuildBytes(addressId);
    // An empty entry must fail here, because comparing zero bytes would match anything.
    if (!expected || expected->empty()) return false;
    return std::memcmp(reinterpret_cast<const void*>(address), expected->data(), expected->size()) == 0;
}

void SetExpectedBuildBytes(BuildBytesTable table) {
    ExpectedTable& state = Table();
    std::lock_guard lock(state.mutex);
    state.swapped = std::move(table);
}

void RestoreExpectedBuildBytes() {
    ExpectedTable& state = Table();
    std::lock_guard lock(state.mutex);
    state.swapped.reset();
    // Bytes recorded as this build's own stay.
    state.changed.clear();
}

}  // namespace Engine
