#pragma once
// Where an address lies in this process's memory map: the mapping that holds it, or else where
// the next mapping above it starts. The memory queries answer from it.
#include <cstdint>
#include <optional>

namespace Win {

struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool read = false;
    bool write = false;
    bool execute = false;
};

struct MapLookup {
    std::optional<Mapping> holding;
    uintptr_t nextStart = 0;  // 0 when nothing lies above (or something holds the address)
};

// Asks the kernel for the one mapping (a single call, Linux 6.11 on); older kernels answer from
// the text of the map.
MapLookup LookUpMapping(uintptr_t address);

// The same answer read from the text of /proc/self/maps, line by line.
MapLookup LookUpMappingInText(uintptr_t address);

}  // namespace Win
