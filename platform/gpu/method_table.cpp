#include "platform/gpu/method_table.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/engine/code_stub.h"

namespace Gpu {
namespace {

// The two words in front of the methods: the offset to the top of the object and the type
// information, which the sanitizer's type checks read.
constexpr size_t kPrefixWords = 2;

struct Tables {
    std::mutex mutex;
    std::map<void* const*, void**> stubbedByOriginal;  // tables live as long as the process
};

Tables& AllTables() {
    static Tables* tables = new Tables();
    return *tables;
}

}  // namespace

void UseStubbedMethodTable(void* object, size_t methodCount, std::span<const size_t> stubbed, uint32_t addressIdBase) {
    auto** vptr = static_cast<void* const**>(object);
    void* const* original = *vptr;
    Tables& tables = AllTables();
    std::lock_guard lock(tables.mutex);
    void**& table = tables.stubbedByOriginal[original];
    if (!table) {
        auto** copy = new void*[kPrefixWords + methodCount];
        std::memcpy(copy, original - kPrefixWords, (kPrefixWords + methodCount) * sizeof(void*));
        table = copy + kPrefixWords;
        for (size_t slot : stubbed) {
            table[slot] = Engine::CreateStub(addressIdBase + static_cast<uint32_t>(slot), original[slot]);
        }
    }
    *reinterpret_cast<void***>(object) = table;
}

}  // namespace Gpu
