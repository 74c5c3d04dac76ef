#pragma once
// The first bytes that the supported game build has at each address id, as a plug-in expects
// them before it calls or detours that address. On this machine the table is the stand-in
// build's own (the stubs' leading bytes); a test swaps in another table to play a game build
// that does not match.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Engine {

using BuildBytesTable = std::map<uint32_t, std::vector<uint8_t>>;

// The expected bytes for the id; none when the table has no entry.
std::optional<std::vector<uint8_t>> ExpectedBuildBytes(uint32_t addressId);

// This build's code that plug-ins reach otherwise than by address id (a slot of an interface):
// its expected bytes are the code's own first `length` bytes, kept under `bytesId`.
void SetOwnBuildBytes(uint32_t bytesId, const void* code, size_t length);

// Whether the code at `address` begins with the expected bytes of the id; false for a null
// address or an id without expected bytes.
bool MatchesGameBuild(uint32_t addressId, uintptr_t address);

// From now on the expected first byte of the id differs from the table's, as in a game build
// whose function changed; RestoreExpectedBuildBytes undoes it.
void ChangeExpectedBuildByte(uint32_t addressId);

// Replaces the whole table (ids that it lacks have no expected bytes); RestoreExpectedBuildBytes
// brings this build's own back.
void SetExpectedBuildBytes(BuildBytesTable table);
void RestoreExpectedBuildBytes();

}  // namespace Engine
