/*
 * Injects the parts of a stored avatar plan into an appearance, template or entity while the game
 * assembles it. SetPlan parses and stores a plan under an appearance name; OnAssemble later finds
 * it by the name the event reports, hides the skinned meshes already there and adds skeletons and
 * meshes from the plan. The number of added parts goes back into the plan, where Assembled reads
 * it. Plans, event counts and the morph mode sit in one shared state, with the two maps behind
 * separate mutexes. A plan must be set before the event arrives, otherwise the event passes
 * without any change.
 */
#include "plugin/sync/avatars/assembler.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/appearance.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/type_system.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/sync/avatars/plan.h"
#include "plugin/sync/common/engine_objects.h"

namespace Vantorel {
namespace {

using Engine::CName;
using Handle = Engine::Handle<Engine::IScriptable>;

constexpr uint64_t kComponentIdSeed = 0x14650fb0739d0383ull;
// Limits the log line only, counted across all lists of one event; later components are still
// surveyed and hidden.
constexpr size_t kLoggedComponents = 60;
constexpr const char* kInjectedPrefix = "vav_";

struct AvatarPlan {
    std::vector<AvatarPlanPart> parts;
    // Stays -1 until an assembly has used the plan, then holds the number of parts that assembly
    // added.
    int32_t state = -1;
};

struct AssemblerState {
    std::mutex planMutex;
    std::unordered_map<CName, AvatarPlan> plans;
    // Atomic because it is read and set without either mutex.
    std::atomic<int32_t> morphMode{0};
    Handle instance;
    std::mutex countMutex;
    std::unordered_map<CName, uint32_t> eventCounts;
};

AssemblerState& State() {
    static auto* state = new AssemblerState();  // the game's worker threads may still call at exit
    return *state;
}

void LogAvatarNative(const std::string& text) { Log::Info("[avatar-native] %s", text.c_str()); }

std::string NameText(CName name) { return Engine::NamePool::Text(name); }

// Calls a script method that returns a T. A null object or a failed call gives the fallback, so
// callers can chain lookups without checking each step.
template <class T>
T CallFor(Engine::IScriptable* object, const char* method, T fallback) {
    T value = fallback;
    Engine::ScriptArgument result = Engine::Arg(value);
    if (!object || !CallScriptMethodWith(object, method, &result)) return fallback;
    return value;
}

Handle HandleFrom(Engine::IScriptable* object, const char* method) { return CallFor<Handle>(object, method, {}); }

Engine::ComponentList ComponentsOf(Engine::IScriptable* holder) {
    Engine::ComponentList list;
    if (!holder) return list;
    Engine::ScriptArgument result{Engine::TypeSystem::Get().ResolveTypeName(Engine::kComponentArrayType), &list};
    // Without a resolved array type the call has nowhere to put its result, so the list stays
    // empty.
    if (!result.type) return list;
    CallScriptMethod(holder, CName("GetComponents"), &result, {});
    return list;
}

void AddComponentTo(Engine::IScriptable* target, Handle component) {
    CallScriptMethodWith(target, "AddComponent", nullptr, component);
}

bool CountEvent(CName name) {
    AssemblerState& state = State();
    std::lock_guard lock(state.countMutex);
    // The count starts at 0 for a new name and is compared before it is raised, so the first event
    // of a name gives true and the next one false. OnAssemble logs on true, which keeps frequent
    // events from flooding the log.
    return state.eventCounts[name]++ == 0;
}

// What the target already holds, and what that means for the injected parts.
struct Existing {
    bool hasRoot = false;
    std::string firstAnimated;
    Engine::AppearanceDependencies* dependencies = nullptr;
    bool hasMorphManager = false;
    int hidden = 0;
};

// Looks through one list, collecting into the same Existing as the lists before it, and disables
// the skinned meshes it finds. It runs before anything is injected.
void Survey(const Engine::ComponentList& components, Existing& existing, size_t& listed, std::string& line) {
    for (const Handle& component : components) {
        if (!component) continue;
        Engine::IScriptable* object = component.Get();
        std::string name = ComponentName(object);
        if (listed++ < kLoggedComponents) line += " " + name + "/" + ClassNameOf(object);
        if (IsInstanceOf(object, "entAnimatedComponent")) {
            if (name == "root") {
                existing.hasRoot = true;
            } else if (existing.firstAnimated.empty() && !name.empty()) {
                existing.firstAnimated = name;
            }
        }
        if (IsInstanceOf(object, "entVisualControllerComponent")) {
            auto* array = static_cast<Engine::AppearanceDependencies*>(
                PropertyAddress(object, "appearanceDependency", Engine::kDependencyArrayType));
            if (array) existing.dependencies = array;
        }
        if (IsInstanceOf(object, "entMorphTargetManagerComponent")) existing.hasMorphManager = true;
        // Components with the prefix are injected ones, perhaps from an earlier assembly, and must
        // stay visible.
        if (name.rfind(kInjectedPrefix, 0) == 0) continue;
        if (IsInstanceOf(object, "entSkinnedMeshComponent") || IsInstanceOf(object, "entMorphTargetSkinnedMeshComponent")) {
            SetProperty(object, "isEnabled", "Bool", false);
            ++existing.hidden;
        }
    }
}

// Injected components are called "vav_" + name; their ids differ per appearance.
void NameInjectedComponent(Engine::IScriptable* component, CName appearance, const std::string& name) {
    std::string text = kInjectedPrefix + name;
    SetProperty(component, "name", "CName", GameName(text));
    // FNV-1a steps over the prefixed name, started from a value mixed with the appearance hash.
    // The same part of the same appearance gets the same id each time, while another appearance
    // gives a different start.
    uint64_t id = appearance.hash ^ kComponentIdSeed;
    for (char c : text) {
        id ^= static_cast<uint8_t>(c);
        id *= 0x100000001b3ull;
    }
    SetProperty(component, "id", "Uint64", id);
    SetProperty(component, "isEnabled", "Bool", true);
}

// A bind name that matches a skeleton of the plan gets the prefix, because that skeleton is
// injected under the prefixed name: with an 'a' part "tail", "tail" becomes "vav_tail". Any other
// name falls back to the root bind.
CName ResolveBindName(const std::string& bind, const std::vector<AvatarPlanPart>& parts, CName rootBind) {
    for (const AvatarPlanPart& part : parts) {
        if (part.kind == 'a' && part.name == bind) return GameName(kInjectedPrefix + bind);
    }
    return rootBind;
}

Handle NewBinding(const char* className, CName bindName) {
    Handle binding = CreateByClassName(className);
    SetProperty(binding.Get(), "bindName", "CName", bindName);
    return binding;
}

void SetResource(Engine::IScriptable* object, const char* property, uint64_t hash) {
    SetProperty(object, property, "raRef:CResource", Engine::ResourceReference{hash});
}

// What one assembly passes to its add steps. The parts and the survey are held by reference, so
// both must outlive it.
struct Assembly {
    Engine::IScriptable* target;
    CName appearance;
    CName rootBind;
    int32_t morphMode;
    const std::vector<AvatarPlanPart>& parts;
    Existing& existing;
    int added = 0;
    int deps = 0;
};

// Adds one 'a' part, with hash as its rig and hash2 as its graph, attached to a slot of the
// skeleton it binds to. If the component can't be created, the part is skipped and not counted.
void AddSkeleton(Assembly& a, const AvatarPlanPart& part) {
    Handle component = CreateByClassName("entAnimatedComponent");
    if (!component) return;
    NameInjectedComponent(component.Get(), a.appearance, part.name);
    SetResource(component.Get(), "rig", part.hash);
    SetResource(component.Get(), "graph", part.hash2);
    Handle binding = NewBinding("entHardTransformBinding", ResolveBindName(part.bind, a.parts, a.rootBind));
    SetProperty(binding.Get(), "slotName", "CName", GameName(part.slot));
    SetHandleProperty(component.Get(), "parentTransform", binding);
    AddComponentTo(a.target, component);
    ++a.added;
}

void AddMesh(Assembly& a, const AvatarPlanPart& part) {
    const char* className = "entMorphTargetSkinnedMeshComponent";
    // An 'm' part is a morph target unless mode 1 asks for the plain mesh and hash2 is above 1. In
    // mode 1, hash2 = 0 therefore still gives a morph target, as does any hash2 in mode 2.
    if (part.kind == 's' || (part.kind == 'm' && a.morphMode == 1 && part.hash2 > 1)) className = "entSkinnedMeshComponent";
    if (part.kind == 'g') className = "entGarmentSkinnedMeshComponent";
    Handle component = CreateByClassName(className);
    if (!component) return;
    Engine::IScriptable* object = component.Get();
    NameInjectedComponent(object, a.appearance, part.name);
    bool morphTarget = std::string(className) == "entMorphTargetSkinnedMeshComponent";
    if (morphTarget) {
        SetResource(object, "morphResource", part.hash);
    } else {
        // An 'm' part that gets here was switched to a plain mesh, and its mesh is in hash2; 's'
        // and 'g' parts keep theirs in hash.
        SetResource(object, "mesh", part.kind == 'm' ? part.hash2 : part.hash);
    }
    CName appName = GameName(part.app);
    SetProperty(object, "meshAppearance", "CName", appName);
    SetProperty(object, "chunkMask", "Uint64", part.chunks);
    CName bindName = ResolveBindName(part.bind, a.parts, a.rootBind);
    SetHandleProperty(object, "skinning", NewBinding("entSkinningBinding", bindName));
    SetHandleProperty(object, "parentTransform", NewBinding("entHardTransformBinding", bindName));
    AddComponentTo(a.target, component);
    ++a.added;
    // For an 'm' part the mesh in hash2 is registered even when the component itself loads the
    // morph resource. Hashes 0 and 1 are left out, and without a visual controller nothing is
    // registered.
    uint64_t dependency = part.kind == 'm' ? part.hash2 : part.hash;
    if (a.existing.dependencies && dependency > 1) {
        a.existing.dependencies->push_back({Engine::ResourceReference{dependency}, appName, GameName(kInjectedPrefix + part.name)});
        ++a.deps;
    }
}

// Copies the parts out so that the lock is not held during the many script calls of an assembly,
// and SetPlan or ClearPlan can run meanwhile.
bool CopyPlan(CName appearance, std::vector<AvatarPlanPart>& parts) {
    AssemblerState& state = State();
    std::lock_guard lock(state.planMutex);
    auto found = state.plans.find(appearance);
    if (found == state.plans.end()) return false;
    parts = found->second.parts;
    return true;
}

}  // namespace

Engine::Class* AvatarAssembler::GetNativeType() {
    static std::atomic<Engine::Class*> type{nullptr};
    return LookUpClassOnce(type, kNativeName);
}

Engine::Handle<Engine::IScriptable> AvatarAssembler::Instance() {
    AssemblerState& state = State();
    if (!state.instance) state.instance = Engine::MakeHandle<AvatarAssembler>();
    return state.instance;
}

void AvatarAssembler::SetPlan(Engine::CName appearance, const Engine::String& body) {
    // A refused plan leaves an earlier one for the same appearance in place.
    if (body.size() > kMaxPlanText) {
        Log::Warning("[avatar-native] plan %s refused: %zu characters, at most %zu", NameText(appearance).c_str(),
                     body.size(), kMaxPlanText);
        return;
    }
    std::vector<AvatarPlanPart> parts = ParseAvatarPlan(body);
    size_t count = parts.size();
    {
        // Parsing is done before the lock is taken, so assembling threads wait only for the move.
        AssemblerState& state = State();
        std::lock_guard lock(state.planMutex);
        AvatarPlan& plan = state.plans[appearance];
        plan.parts = std::move(parts);
        // A replaced plan counts as not yet assembled, even if the former one was.
        plan.state = -1;
    }
    LogAvatarNative("plan " + NameText(appearance) + ": " + std::to_string(count) + " parts");
}

void AvatarAssembler::ClearPlan(Engine::CName appearance) {
    AssemblerState& state = State();
    std::lock_guard lock(state.planMutex);
    state.plans.erase(appearance);
}

void AvatarAssembler::SetMorphMode(int32_t mode) { State().morphMode.exchange(mode); }

int32_t AvatarAssembler::Assembled(Engine::CName appearance) {
    AssemblerState& state = State();
    std::lock_guard lock(state.planMutex);
    auto found = state.plans.find(appearance);
    // -2 means no plan, -1 a plan not used yet, and 0 or more the parts added by the last
    // assembly.
    return found == state.plans.end() ? -2 : found->second.state;
}

// Works out the appearance and target from the event, surveys what is there, then injects the
// plan. Events without a plan for their appearance end at CopyPlan, before any component is
// touched.
void AvatarAssembler::OnAssemble(const Engine::Handle<Engine::IScriptable>& event) {
    if (!event) return;
    CName eventName = CallFor<CName>(event.Get(), "GetEventName", {});
    if (CountEvent(eventName)) LogAvatarNative("event " + NameText(eventName) + " as " + ClassNameOf(event.Get()));

    int32_t morphMode = State().morphMode.load();
    Handle builder = HandleFrom(event.Get(), "GetEntityBuilder");
    Handle entity;
    CName appearance;
    if (builder) {
        appearance = CallFor<CName>(builder.Get(), "GetAppearanceName", {});
    } else {
        // Without a builder, the finished entity is the target, and only for this one event with
        // morph mode 2 or higher.
        if (eventName != CName("Entity/Assemble") || morphMode < 2) return;
        entity = CallFor<Engine::WeakHandle<Engine::IScriptable>>(event.Get(), "GetEntity", {}).Lock();
        if (!entity) return;
        appearance = CallFor<CName>(entity.Get(), "GetCurrentAppearanceName", {});
    }

    std::vector<AvatarPlanPart> parts;
    if (!CopyPlan(appearance, parts)) return;

    Handle templateObject;
    Handle appearanceObject;
    Engine::IScriptable* target = entity.Get();
    const char* into = "entity";
    if (builder) {
        bool has = CallFor<bool>(builder.Get(), "HasAppearance", false);
        templateObject = HandleFrom(builder.Get(), "GetTemplate");
        if (has) appearanceObject = HandleFrom(builder.Get(), "GetAppearance");
        // The appearance is preferred, and the template is used when the builder has none. Both
        // are surveyed below either way, so meshes of the template are hidden even when the parts
        // go into the appearance.
        target = appearanceObject ? appearanceObject.Get() : templateObject.Get();
        into = appearanceObject ? "appearance" : "template";
        if (!target) {
            LogAvatarNative("no target for " + NameText(appearance));
            return;
        }
    }

    Existing existing;
    size_t listed = 0;
    std::string listing;
    // Kept to the end of the function because the survey stores a pointer into one of these
    // components, which AddMesh writes through.
    std::vector<Engine::ComponentList> lists;
    if (builder) {
        lists.push_back(ComponentsOf(templateObject.Get()));
        lists.push_back(ComponentsOf(appearanceObject.Get()));
    } else {
        lists.push_back(ComponentsOf(entity.Get()));
    }
    size_t returned = 0;
    for (const Engine::ComponentList& list : lists) {
        returned += list.size();
        Survey(list, existing, listed, listing);
    }
    LogAvatarNative("existing " + std::to_string(returned) + ":" + listing);

    // A component called "root" wins, then the first named animated one, and with neither the name
    // "root" is used anyway. With only "body_rig" present, parts bind to "body_rig".
    CName rootBind = existing.hasRoot || existing.firstAnimated.empty() ? GameName("root") : GameName(existing.firstAnimated);

    // Added only where the survey found none, and not included in the added count.
    if (!existing.hasMorphManager) {
        Handle manager = CreateByClassName("entMorphTargetManagerComponent");
        if (manager) {
            NameInjectedComponent(manager.Get(), appearance, "morph_manager");
            AddComponentTo(target, manager);
        }
    }

    Assembly assembly{target, appearance, rootBind, morphMode, parts, existing};
    // Two passes put the skeletons in ahead of the meshes, whatever their order in the plan. Parts
    // of other kinds are passed over.
    for (const AvatarPlanPart& part : parts) {
        if (part.kind == 'a') AddSkeleton(assembly, part);
    }
    for (const AvatarPlanPart& part : parts) {
        if (part.kind == 's' || part.kind == 'g' || part.kind == 'm') AddMesh(assembly, part);
    }

    {
        AssemblerState& state = State();
        std::lock_guard lock(state.planMutex);
        auto found = state.plans.find(appearance);
        // The lock was released during the assembly, so the plan may have been cleared since; the
        // result is then dropped.
        if (found != state.plans.end()) found->second.state = assembly.added;
    }
    std::string deps = existing.dependencies ? std::to_string(assembly.deps) : "no controller";
    LogAvatarNative("assembled " + NameText(appearance) + " into " + into + ": hidden " + std::to_string(existing.hidden) +
                    ", added " + std::to_string(assembly.added) + ", root " + NameText(rootBind) + ", visual deps " +
                    deps);
}

// Drops the instance and the plans but leaves the state object itself, so a late event still finds
// valid mutexes and simply no plan.
void ReleaseAvatarAssembler() {
    AssemblerState& state = State();
    state.instance.Reset();
    std::lock_guard lock(state.planMutex);
    state.plans.clear();
}

}  // namespace Vantorel
