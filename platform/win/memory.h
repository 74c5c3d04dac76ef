#pragma once
// Queries of the own process's memory, as VirtualQuery and QueryWorkingSetEx answer them. On
// this machine they look the address up in the process's memory map (memory_map.h) and read the
// kernel's residency bits (mincore). Linux has no guard pages; a page without any access stands
// for both PAGE_NOACCESS and PAGE_GUARD.
#include <cstddef>
#include <cstdint>

namespace Win {

inline constexpr uint32_t MEM_COMMIT = 0x1000;
inline constexpr uint32_t MEM_FREE = 0x10000;

inline constexpr uint32_t PAGE_NOACCESS = 0x01;
inline constexpr uint32_t PAGE_READONLY = 0x02;
inline constexpr uint32_t PAGE_READWRITE = 0x04;
inline constexpr uint32_t PAGE_EXECUTE = 0x10;
inline constexpr uint32_t PAGE_EXECUTE_READ = 0x20;
inline constexpr uint32_t PAGE_EXECUTE_READWRITE = 0x40;
inline constexpr uint32_t PAGE_GUARD = 0x100;

struct MEMORY_BASIC_INFORMATION {
    const void* BaseAddress = nullptr;  // the page of the queried address
    const void* AllocationBase = nullptr;
    size_t RegionSize = 0;  // from BaseAddress to the end of the region of like pages
    uint32_t State = 0;     // MEM_COMMIT or MEM_FREE
    uint32_t Protect = 0;   // a PAGE_ value; 0 for free memory
};

// Describes the region that holds the address. Returns the size of the record written, or 0
// when the address lies beyond what a process can map.
size_t VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, size_t length);

struct PSAPI_WORKING_SET_EX_BLOCK {
    bool Valid = false;            // the page is resident
    uint32_t Win32Protection = 0;  // a PAGE_ value, meaningful when Valid
};

struct PSAPI_WORKING_SET_EX_INFORMATION {
    const void* VirtualAddress = nullptr;  // in: any address in the page
    PSAPI_WORKING_SET_EX_BLOCK VirtualAttributes;  // out
};

// Fills the attributes of each entry's page (own process). False when the query fails.
bool QueryWorkingSetEx(PSAPI_WORKING_SET_EX_INFORMATION* entries, size_t sizeInBytes);

// Stand-in only: how many VirtualQuery and QueryWorkingSetEx calls this process has made, and the
// time spent in them, so that benchmarks can tell this machine's cost of them from the caller's
// own work.
uint64_t MemoryQueriesMade();
uint64_t MemoryQueryNanoseconds();

}  // namespace Win
