/*
 * Finds the mapping that holds an address, or the start of the next one above it. LookUpMapping
 * tries a single ioctl on the open map file and parses the map's text when that gives no answer.
 * Threads share the descriptor through one atomic, whose negative values mean not yet opened or
 * unsupported; the latter sends later lookups straight to the text.
 */
#include "platform/win/memory_map.h"

#include <fcntl.h>
#include <linux/ioctl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace Win {
namespace {

// The kernel's query of one mapping of the map file (PROCMAP_QUERY); the layout is the
// kernel's ABI.
struct MappingQuery {
    // Tells the kernel which layout the caller uses, so it must be set before the call.
    uint64_t size = sizeof(MappingQuery);
    uint64_t queryFlags = 0;
    uint64_t queryAddress = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t flags = 0;
    uint64_t pageSize = 0;
    uint64_t offset = 0;
    uint64_t inode = 0;
    uint32_t deviceMajor = 0;
    uint32_t deviceMinor = 0;
    // Zero sizes request neither name nor build ID, so both address fields may stay zero.
    uint32_t nameSize = 0;
    uint32_t buildIdSize = 0;
    uint64_t nameAddress = 0;
    uint64_t buildIdAddress = 0;
};
// The fields add up to 72 + 16 + 16 = 104 bytes without padding. _IOWR encodes this size in the
// request number, so a changed layout would issue a different request.
static_assert(sizeof(MappingQuery) == 104);

constexpr unsigned long kQueryMapping = _IOWR('f', 17, MappingQuery);
constexpr uint64_t kReadable = 0x01;
constexpr uint64_t kWritable = 0x02;
constexpr uint64_t kExecutable = 0x04;
constexpr uint64_t kCoveringOrNext = 0x10;

constexpr int kUnopened = -1;
constexpr int kUnsupported = -2;

// The open map file, kept for the process's life. A forked child opens its own: the parent's
// would describe the parent's memory.
std::atomic<int> mapFile{kUnopened};

void ForgetMapFileInChild() { mapFile.store(kUnopened); }

int MapFile() {
    int file = mapFile.load(std::memory_order_acquire);
    if (file != kUnopened) return file;
    // Registered once, before the file is first opened: without the handler a forked child would
    // go on using the inherited descriptor, so a failure here rules the query out.
    static const bool forkHandled = pthread_atfork(nullptr, nullptr, ForgetMapFileInChild) == 0;
    if (!forkHandled) return kUnsupported;
    int opened = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (opened < 0) opened = kUnsupported;
    int expected = kUnopened;
    // If two threads open 5 and 6 and the first wins, the second closes 6 and returns the 5 that
    // the failed exchange stored in expected.
    if (mapFile.compare_exchange_strong(expected, opened)) return opened;
    if (opened >= 0) close(opened);  // another thread was first
    return expected;
}

// Nothing when the kernel has no such query.
std::optional<MapLookup> AskTheKernel(uintptr_t address) {
    int file = MapFile();
    if (file < 0) return std::nullopt;
    MappingQuery query;
    query.queryFlags = kCoveringOrNext;
    query.queryAddress = address;
    MapLookup lookup;
    if (ioctl(file, kQueryMapping, &query) != 0) {
        // No mapping at or above the address is a full answer, told by an empty holding and a zero
        // nextStart.
        if (errno == ENOENT) return lookup;
        // These errors mean that the query itself is unavailable, so it is not tried again; others
        // fall back to the text for this call only.
        if (errno == ENOTTY || errno == EINVAL) mapFile.store(kUnsupported);
        return std::nullopt;
    }
    if (address < query.start) {
        lookup.nextStart = query.start;
        return lookup;
    }
    lookup.holding = Mapping{query.start, query.end, (query.flags & kReadable) != 0, (query.flags & kWritable) != 0,
                             (query.flags & kExecutable) != 0};
    return lookup;
}

}  // namespace

MapLookup LookUpMapping(uintptr_t address) {
    if (std::optional<MapLookup> lookup = AskTheKernel(address)) return *lookup;
    return LookUpMappingInText(address);
}

MapLookup LookUpMappingInText(uintptr_t address) {
    MapLookup lookup;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return lookup;
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start = 0;
        unsigned long end = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &start, &end, perms) != 3) continue;
        // Lines come in ascending order and ends are exclusive. With 1000-3000 and 5000-6000,
        // address 0x2fff is held by the first, while 0x3000 passes it and gets nextStart 0x5000.
        if (address >= end) continue;
        if (address >= start) {
            lookup.holding = Mapping{start, end, perms[0] == 'r', perms[1] == 'w', perms[2] == 'x'};
        } else {
            lookup.nextStart = start;
        }
        break;
    }
    std::fclose(maps);
    return lookup;
}

}  // namespace Win
