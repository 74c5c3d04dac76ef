#pragma once
// The engine's entity appearance changer ("worldRuntimeSystemEntityAppearanceChanger"), one for
// the world, reached from every entity as the supported build lays it out: P at +0xB8 of the
// entity, T at +8 of P, the changer at +0x110 of T. Two engine functions, by address id:
// - submit (0x170e5679): (changer, entity handle, list A to remove, list B to add, completion,
//   flag). The changer keeps each entity's submitted lists and calls the completion tens of
//   milliseconds later on its own thread.
// - morph (0x25c81e78): (morph-target manager, region, target, weight): the manager keeps the
//   pair.
// A puppet's persistent state ("gamePuppetPS") keeps a gender name at +0x68 and a flag byte at
// +0x72.
#include <cstdint>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"

namespace Engine {

class TypeSystem;

inline constexpr uint32_t kSubmitAppearanceAddressId = 0x170e5679;
inline constexpr uint32_t kApplyMorphTargetAddressId = 0x25c81e78;

struct AppearanceItem {  // 16 bytes
    uint64_t key;
    CName appearance;
};
struct AppearanceItemSpan {
    const AppearanceItem* begin;
    const AppearanceItem* end;
    uint64_t Count() const { return begin && end > begin ? static_cast<uint64_t>(end - begin) : 0; }
};

// The game's small function object for "done": the changer calls `call` once with `target`,
// then `release`; it owns the object from the submit on.
struct AppearanceCompletion {
    void (*call)(void* target);
    void (*release)(void* target);
    void* target;
};

using SubmitAppearanceFn = bool (*)(void* changer, const Handle<IScriptable>* entity, const AppearanceItemSpan* remove,
                                    const AppearanceItemSpan* add, AppearanceCompletion* completion, bool flag);
using ApplyMorphTargetFn = void (*)(void* manager, CName region, CName target, float weight);

class AppearanceChanger final : public IScriptable {
public:
    Class* GetNativeType() override;
};

class PuppetPersistentState final : public IScriptable {  // "gamePuppetPS"
public:
    Class* GetNativeType() override;
    uint8_t reserved0_[0x68 - sizeof(IScriptable)] = {};
    CName gender;  // +0x68
    uint8_t reserved1_[0x72 - 0x70] = {};
    uint8_t flag = 0;  // +0x72
};

// What the changer knows of an entity, for the world dump.
struct EntityLook {
    bool submitted = false;
    std::vector<uint64_t> addedKeys;  // the last submission's list B, in order
    bool completed = false;
};
EntityLook LookOf(EntityID entity);

// The block every entity points at (+0xB8).
const void* RuntimeSystemsBlock();

// Gives a puppet its persistent state.
void GivePuppetState(Entity& entity);

// Calls every pending completion now, on the changer's thread, and returns once they ran.
void FlushAppearanceCompletions();
// While held, completions wait for a flush (or the release) whatever their time.
void HoldAppearanceCompletions(bool hold);

// The two engine functions' bodies (reach them through their address ids).
bool SubmitAppearanceBody(void* changer, const Handle<IScriptable>* entity, const AppearanceItemSpan* remove,
                          const AppearanceItemSpan* add, AppearanceCompletion* completion, bool flag);
void ApplyMorphTargetBody(void* manager, CName region, CName target, float weight);

void RegisterAppearanceChangerTypes(TypeSystem& types);

}  // namespace Engine
