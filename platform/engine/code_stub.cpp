#include "platform/engine/code_stub.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace Engine {
namespace {

// Where the jump to the body starts; a detour replaces everything before it.
constexpr size_t kJumpOffset = kBuildBytesLength;
// movabs r11, imm64; jmp r11
constexpr size_t kJumpLength = 13;
constexpr size_t kCodeSize = kJumpOffset + kJumpLength;

struct StubRecord {
    BuildBytes leading;
    void* trampoline = nullptr;
};

struct StubTable {
    std::mutex mutex;
    std::unordered_map<void*, StubRecord> stubs;
};

StubTable& Table() {
    static StubTable* table = new StubTable();  // stubs live as long as the process
    return *table;
}

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

uint8_t* NewCodePage() {
    void* page = mmap(nullptr, PageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) throw std::bad_alloc();
    std::memset(page, 0xCC, PageSize());  // int3 wherever nothing is written
    return static_cast<uint8_t*>(page);
}

void MakeExecutable(uint8_t* page) {
    mprotect(page, PageSize(), PROT_READ | PROT_EXEC);
    __builtin___clear_cache(reinterpret_cast<char*>(page), reinterpret_cast<char*>(page + kCodeSize));
}

void WriteJump(uint8_t* at, const void* destination) {
    const uint8_t movabsR11[] = {0x49, 0xBB};
    const uint8_t jmpR11[] = {0x41, 0xFF, 0xE3};
    auto address = reinterpret_cast<uintptr_t>(destination);
    std::memcpy(at, movabsR11, sizeof movabsR11);
    std::memcpy(at + 2, &address, sizeof address);
    std::memcpy(at + 10, jmpR11, sizeof jmpR11);
}

// Rewrites live code: the page stays executable while it is written, and no engine thread runs
// code through stubs meanwhile.
void PatchLiveCode(void* target, const uint8_t* bytes, size_t length) {
    std::unique_lock alone(CodePatchGate());
    auto* page = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(target) & ~(PageSize() - 1));
    mprotect(page, PageSize(), PROT_READ | PROT_WRITE | PROT_EXEC);
    std::memcpy(target, bytes, length);
    mprotect(page, PageSize(), PROT_READ | PROT_EXEC);
    auto* start = static_cast<char*>(target);
    __builtin___clear_cache(start, start + length);
}

}  // namespace

std::shared_mutex& CodePatchGate() {
    static auto* gate = new std::shared_mutex();  // engine threads may outlive static destruction
    return *gate;
}

BuildBytes StubLeadingBytes(uint32_t addressId) {
    BuildBytes bytes = {
        0x55,                                 // push rbp
        0x48, 0x89, 0xE5,                     // mov rbp, rsp
        0x5D,                                 // pop rbp
        0xB8, 0, 0, 0, 0,                     // mov eax, id
        0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00,  // six-byte nop
    };
    std::memcpy(&bytes[6], &addressId, sizeof addressId);
    return bytes;
}

void* CreateStub(uint32_t addressId, void* body) {
    uint8_t* stub = NewCodePage();
    BuildBytes leading = StubLeadingBytes(addressId);
    std::memcpy(stub, leading.data(), leading.size());
    WriteJump(stub + kJumpOffset, body);
    MakeExecutable(stub);
    StubTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.stubs[stub] = {leading, nullptr};
    return stub;
}

bool AttachDetour(void* target, void* detour, void** original) {
    StubTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.stubs.find(target);
    if (found == table.stubs.end() || found->second.trampoline || !detour) return false;

    // The trampoline: the displaced leading bytes, then on into the rest of the stub.
    uint8_t* trampoline = NewCodePage();
    std::memcpy(trampoline, found->second.leading.data(), kBuildBytesLength);
    WriteJump(trampoline + kJumpOffset, static_cast<uint8_t*>(target) + kJumpOffset);
    MakeExecutable(trampoline);

    // The caller has the way to the original before the first call reaches its detour.
    if (original) *original = trampoline;
    std::atomic_thread_fence(std::memory_order_release);

    // The patch is the jump detour libraries write: jmp [rip+0] followed by the address.
    uint8_t patch[kBuildBytesLength];
    std::memset(patch, 0xCC, sizeof patch);
    const uint8_t jmpRipRelative[] = {0xFF, 0x25, 0, 0, 0, 0};
    auto address = reinterpret_cast<uintptr_t>(detour);
    std::memcpy(patch, jmpRipRelative, sizeof jmpRipRelative);
    std::memcpy(patch + sizeof jmpRipRelative, &address, sizeof address);
    PatchLiveCode(target, patch, sizeof patch);

    found->second.trampoline = trampoline;
    return true;
}

bool DetachDetour(void* target) {
    StubTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.stubs.find(target);
    if (found == table.stubs.end() || !found->second.trampoline) return false;
    PatchLiveCode(target, found->second.leading.data(), kBuildBytesLength);
    // The trampoline stays: a detour that was entered before the detach may still call it.
    found->second.trampoline = nullptr;
    return true;
}

uintptr_t BranchTargetAt(const uint8_t* code) {
    if (code[0] == 0xE8) {
        int32_t relative;
        std::memcpy(&relative, code + 1, sizeof relative);
        return reinterpret_cast<uintptr_t>(code) + 5 + static_cast<intptr_t>(relative);
    }
    const uint8_t jmpR11[] = {0x41, 0xFF, 0xE3};
    if (code[0] != 0x49 || code[1] != 0xBB || std::memcmp(code + 10, jmpR11, sizeof jmpR11) != 0) return 0;
    uintptr_t target;
    std::memcpy(&target, code + 2, sizeof target);
    return target;
}

}  // namespace Engine
