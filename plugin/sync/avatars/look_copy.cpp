/*
 * Puts a look text onto an entity in the world and keeps track of when the game has finished with
 * it. Apply checks everything that can fail first, then sets the gender, hands the appearance keys
 * to the game's changer and calls the morph function for each target. The changer finishes later
 * through a completion that sets an atomic flag; IsLookBuilt finds that flag by entity id in a
 * table behind one mutex. The completion holds its own share of the flag, so it needs neither the
 * mutex nor the table entry.
 */
#include "plugin/sync/avatars/look_copy.h"

#include <atomic>
#include <cinttypes>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/engine/appearance_changer.h"
#include "platform/engine/entity.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/sync/avatars/look_functions.h"
#include "plugin/sync/avatars/look_text.h"
#include "plugin/sync/common/engine_objects.h"
#include "plugin/sync/common/raw_memory.h"

namespace Vantorel {
namespace {

// The supported build's entity layout.
constexpr size_t kEntityId = 0x48;
constexpr size_t kComponents = 0xa0;
constexpr size_t kComponentCount = 0xac;
constexpr size_t kRuntimeSystems = 0xb8;
constexpr size_t kAttachState = 0x156;
constexpr size_t kPersistentState = 0x168;
constexpr uint8_t kAttached = 4;
constexpr size_t kChangerSlot = 0x110;
constexpr size_t kGender = 0x68;
constexpr size_t kGenderFlag = 0x72;

using BuiltFlag = std::atomic<uint8_t>;

// The flag is shared with the completion and outlives this entry if need be. The entity is held
// weakly, so a remembered look does not keep it alive, and order gives the age that the map itself
// does not keep.
struct LookState {
    std::shared_ptr<BuiltFlag> built;
    Engine::WeakHandle<Engine::IScriptable> entity;
    uint64_t order = 0;
};

struct LookStates {
    std::mutex mutex;
    std::unordered_map<uint64_t, LookState> byEntity;
    uint64_t nextOrder = 0;
};

LookStates& States() {
    static auto* states = new LookStates();  // completions may arrive at exit
    return *states;
}

// Makes room: states of entities that are gone first, then the oldest; never all.
void TrimLookStates(LookStates& states) {
    // The caller holds the mutex and inserts afterwards, so a table of 513 is cut to 512 here and
    // may end at 513 again.
    if (states.byEntity.size() <= kMaxLookStates) return;
    std::erase_if(states.byEntity, [](const auto& entry) { return entry.second.entity.Expired(); });
    while (states.byEntity.size() > kMaxLookStates) {
        auto oldest = states.byEntity.begin();
        for (auto it = states.byEntity.begin(); it != states.byEntity.end(); ++it) {
            if (it->second.order < oldest->second.order) oldest = it;
        }
        states.byEntity.erase(oldest);
    }
}

// A second look for the same id replaces the entry with a fresh flag. The completion of the
// earlier look then sets a flag that the table no longer holds and cannot report the new look as
// built.
std::shared_ptr<BuiltFlag> NewLookState(const Engine::Handle<Engine::IScriptable>& entity, uint64_t id) {
    auto built = std::make_shared<BuiltFlag>(0);
    LookStates& states = States();
    std::lock_guard lock(states.mutex);
    TrimLookStates(states);
    states.byEntity[id] = {built, Engine::WeakHandle<Engine::IScriptable>(entity), states.nextOrder++};
    return built;
}

// The target is the heap copy of the shared pointer made in Apply. Setting the flag takes no lock,
// so this may run on any thread.
void CallCompletion(void* target) { static_cast<std::shared_ptr<BuiltFlag>*>(target)->get()->exchange(1); }
// Deletes that heap copy and with it the completion's share of the flag.
void ReleaseCompletion(void* target) { delete static_cast<std::shared_ptr<BuiltFlag>*>(target); }

// The entity appearance changer: P at +0xb8, T at +8 of P, the changer at +0x110 of T.
void* FindAppearanceChanger(const void* entity) {
    const char* p = nullptr;
    const char* t = nullptr;
    void* changer = nullptr;
    // Each step is checked before the next pointer is followed: 16 bytes cover the pointer at +8,
    // and kChangerSlot + 8 the one in the slot.
    if (!ReadAt(entity, kRuntimeSystems, p) || !p || !IsReadableMemory(p, 16)) return nullptr;
    if (!ReadAt(p, 8, t) || !t || !IsReadableMemory(t, kChangerSlot + 8)) return nullptr;
    if (!ReadAt(t, kChangerSlot, changer) || !IsGameModuleObject(changer)) return nullptr;
    // The class name must match exactly; a derived class is refused as well.
    if (ClassNameOf(static_cast<Engine::IScriptable*>(changer)) != "worldRuntimeSystemEntityAppearanceChanger") return nullptr;
    return changer;
}

// Does nothing when the state is missing or of another class. The 16 bytes checked from 0x68 reach
// to 0x78 and so cover both the name and the flag at 0x72. Any sex but 'f' becomes Male.
void SetPuppetGender(const void* entity, char sex) {
    Engine::IScriptable* state = nullptr;
    if (!ReadAt(entity, kPersistentState, state) || !IsGameModuleObject(state)) return;
    if (!IsInstanceOf(state, "gamePuppetPS") || !IsReadableMemory(reinterpret_cast<char*>(state) + kGender, 16)) return;
    Engine::CName gender = GameName(sex == 'f' ? "Female" : "Male");
    std::memcpy(reinterpret_cast<char*>(state) + kGender, &gender, sizeof gender);
    reinterpret_cast<uint8_t*>(state)[kGenderFlag] = 1;
}

// The entity's first morph-target manager that is the game's own object; null without one.
void* FindMorphManager(const void* entity) {
    Engine::IScriptable** components = nullptr;
    uint32_t count = 0;
    if (!ReadAt(entity, kComponents, components) || !ReadAt(entity, kComponentCount, count) || !components) return nullptr;
    // The count is widened before the multiplication, so a large value cannot wrap round to a
    // small size.
    if (!IsReadableMemory(components, static_cast<uint64_t>(count) * sizeof(void*))) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        Engine::IScriptable* component = components[i];
        if (!IsGameModuleObject(component) || !IsInstanceOf(component, "entMorphTargetManagerComponent")) continue;
        return component;
    }
    return nullptr;
}

// Counts the calls made, not their effect. Without a morph manager the result is 0, and the
// submitted appearances stand all the same.
int ApplyMorphs(const void* entity, const ParsedLook& look, const LookFunctions& functions) {
    void* manager = FindMorphManager(entity);
    if (!manager) return 0;
    int calls = 0;
    for (const auto& [target, region] : look.morphs) {
        // The engine takes the region first, the look text the target first: f:jaw:face becomes
        // region face, target jaw.
        functions.morph(manager, GameName(region), GameName(target), 1.0f);
        ++calls;
    }
    return calls;
}

}  // namespace

int32_t CopyLook::Apply(const Engine::Handle<Engine::IScriptable>& entity, const std::string& text) {
    if (!EnsureLookFunctions() || !HasLookPrefix(text)) return -1;
    const void* object = entity.Get();
    uint8_t attach = 0;
    uint64_t id = 0;
    // A null entity stops the condition before anything is read from it.
    if (!object || !ReadAt(object, kAttachState, attach) || attach != kAttached || !ReadAt(object, kEntityId, id)) return -4;
    void* changer = FindAppearanceChanger(object);
    if (!changer) return -7;

    ParsedLook look = ParseLookText(text);
    // The last refusal, and still before the first write to the entity. Morphs alone do not make a
    // look.
    if (look.options.empty()) return -2;
    SetPuppetGender(object, look.sex);
    // Listed before the submission, so a completion that comes at once sets a flag IsLookBuilt can
    // already find.
    std::shared_ptr<BuiltFlag> built = NewLookState(entity, id);

    std::vector<Engine::AppearanceItem> items;
    for (const auto& [key, appearance] : look.options) items.push_back({key, GameName(appearance)});
    // The spans only point into items, which must not grow from here on.
    Engine::AppearanceItemSpan filled{items.data(), items.data() + items.size()};
    Engine::AppearanceItemSpan empty{nullptr, nullptr};
    // The keys normally go into the add list; with look_swap they go into the remove list and the
    // add list is empty.
    bool swap = Options().look_swap;
    Engine::AppearanceCompletion completion{&CallCompletion, &ReleaseCompletion, new std::shared_ptr<BuiltFlag>(built)};
    const LookFunctions& functions = ResolvedLookFunctions();
    functions.submit(changer, &entity, swap ? &filled : &empty, swap ? &empty : &filled, &completion, false);

    int morphCalls = ApplyMorphs(object, look, functions);
    Log::Info("[look] entity %" PRIu64 ": %zu appearance keys submitted, %d of %zu morphs", id, look.options.size(),
              morphCalls, look.morphs.size());
    return static_cast<int32_t>(look.options.size());
}

Engine::String CaptureLook(const Engine::Handle<Engine::IScriptable>& state, bool male) {
    if (!IsMultiplayerEnabled() || !state) return {};
    return LookCapture(state.Get(), male);
}

// These refusals share -1 with a text that lacks the prefix, so a caller cannot tell them apart.
int32_t ApplyLook(const Engine::Handle<Engine::IScriptable>& entity, const Engine::String& body) {
    if (!IsMultiplayerEnabled() || !CheckGameThread("ApplyLook")) return -1;
    return CopyLook::Apply(entity, body);
}

// False for an unknown entity, a pending look and one whose state was evicted or forgotten.
bool IsLookBuilt(Engine::EntityID entity) {
    LookStates& states = States();
    std::lock_guard lock(states.mutex);
    auto found = states.byEntity.find(entity.hash);
    return found != states.byEntity.end() && found->second.built->load() != 0;
}

// Completions still under way stay valid, since each holds its own share of its flag.
void ForgetLooks() {
    LookStates& states = States();
    std::lock_guard lock(states.mutex);
    states.byEntity.clear();
}

size_t LookStateCount() {
    LookStates& states = States();
    std::lock_guard lock(states.mutex);
    return states.byEntity.size();
}

}  // namespace Vantorel
