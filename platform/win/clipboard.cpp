/*
 * Keeps a clipboard inside the process together with the global memory blocks that can be handed
 * to it, all in one state behind one mutex. A caller allocates a block, fills it through
 * GlobalLock, opens the clipboard, passes the block to SetClipboardData and closes again.
 * Emptying, setting and closing demand that the calling thread is the one that opened. A handle is
 * the block's address, looked up in the set of live blocks before it is used. The Windows-style
 * calls leave the reason for a failure in SetLastError.
 */
#include "platform/win/clipboard.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "platform/win/clock.h"

namespace Win {
namespace {

struct GlobalMemory {
    std::vector<char> bytes;
};

struct ClipboardState {
    std::mutex mutex;
    std::set<GlobalMemory*> memories;  // every live global memory, to tell handles apart
    // Empty while nobody has the clipboard open. Ownership goes by thread alone; the window passed
    // to OpenClipboard is ignored.
    std::optional<std::thread::id> openBy;
    // A point on the steady clock. A hold ends by itself when the clock gets there, so nothing has
    // to clear this.
    int64_t heldUntilNs = 0;
    // At most one block for a format.
    std::map<uint32_t, GlobalMemory*> data;
};

ClipboardState& State() {
    static ClipboardState* state = new ClipboardState();  // callers may outlive static destruction
    return *state;
}

// The address is only compared, not read, until it is found in the set, so null or an unknown
// address gives null. The caller holds the mutex.
GlobalMemory* MemoryOf(ClipboardState& state, HGLOBAL memory) {
    auto* candidate = static_cast<GlobalMemory*>(memory);
    return state.memories.contains(candidate) ? candidate : nullptr;
}

void FreeMemory(ClipboardState& state, GlobalMemory* memory) {
    state.memories.erase(memory);
    delete memory;
}

// The map keeps the freed addresses until clear(); no other thread sees them because the caller
// holds the mutex.
void EmptyData(ClipboardState& state) {
    for (auto& [format, memory] : state.data) FreeMemory(state, memory);
    state.data.clear();
}

// Also false when nobody has it open, since an empty optional equals no thread id.
bool OpenedByCaller(const ClipboardState& state) { return state.openBy == std::this_thread::get_id(); }

// Returns false so that a caller can set the error and leave in one expression.
bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

}  // namespace

HGLOBAL GlobalAlloc(uint32_t, size_t bytes) {
    ClipboardState& state = State();
    auto memory = std::make_unique<GlobalMemory>();
    try {
        memory->bytes.assign(bytes, '\0');  // always zeroed: GMEM_ZEROINIT or not, nobody can tell
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard lock(state.mutex);
    // The unique_ptr lets go only after the insertion, so the block is still freed if the
    // insertion throws.
    state.memories.insert(memory.get());
    return memory.release();
}

void* GlobalLock(HGLOBAL memory) {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    GlobalMemory* found = MemoryOf(state, memory);
    if (found == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The bytes are not resized after GlobalAlloc, so repeated locks give the same address. No
    // lock count is kept, and GlobalUnlock merely checks the handle.
    return found->bytes.data();
}

bool GlobalUnlock(HGLOBAL memory) {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    return MemoryOf(state, memory) != nullptr || Fail(ERROR_INVALID_HANDLE);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    GlobalMemory* found = MemoryOf(state, memory);
    if (found == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    FreeMemory(state, found);
    return nullptr;
}

bool OpenClipboard(const void*) {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.openBy || SteadyClockNs() < state.heldUntilNs) return Fail(ERROR_ACCESS_DENIED);
    state.openBy = std::this_thread::get_id();
    return true;
}

bool CloseClipboard() {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    if (!OpenedByCaller(state)) return Fail(ERROR_ACCESS_DENIED);
    state.openBy.reset();
    return true;
}

bool EmptyClipboard() {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    if (!OpenedByCaller(state)) return Fail(ERROR_ACCESS_DENIED);
    EmptyData(state);
    return true;
}

HANDLE SetClipboardData(uint32_t format, HGLOBAL memory) {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    GlobalMemory* found = MemoryOf(state, memory);
    if (!OpenedByCaller(state) || found == nullptr) {
        // Access is judged first: a bad handle passed while the clipboard is not open reports
        // ERROR_ACCESS_DENIED.
        SetLastError(OpenedByCaller(state) ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Setting the block that already stands under this format must not free it; only a different
    // block is freed and replaced.
    if (auto old = state.data.find(format); old != state.data.end() && old->second != found) {
        FreeMemory(state, old->second);
    }
    state.data[format] = found;
    return memory;
}

std::optional<std::u16string> ClipboardUnicodeText() {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    auto text = state.data.find(CF_UNICODETEXT);
    if (text == state.data.end()) return std::nullopt;
    const std::vector<char>& bytes = text->second->bytes;
    std::u16string units;
    // Joins two bytes, low one first: 0x3F and 0x04 give 0x3F | 0x04 << 8 = 0x043F. The unsigned
    // casts keep bytes above 0x7F from spreading their sign bit over the unit. An odd last byte is
    // left out, and text without a zero unit ends with the block.
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        char16_t unit = char16_t(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
        if (unit == 0) break;
        units += unit;
    }
    return units;
}

void HoldClipboard(uint32_t milliseconds) {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    // Widened before the multiplication, as 5,000 ms is already 5,000,000,000 ns, more than 32
    // bits hold.
    state.heldUntilNs = milliseconds == 0 ? 0 : SteadyClockNs() + int64_t{milliseconds} * 1'000'000;
}

void ResetClipboard() {
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    EmptyData(state);
    state.heldUntilNs = 0;
}

}  // namespace Win
