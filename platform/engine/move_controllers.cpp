/*
 * Hosts move controllers, objects known here only by their method table, on an entity's move
 * component. SetController installs one and binds it to the entity's animation component; a step
 * then calls its table slots in a fixed order and moves the entity by the result. Steps come from
 * the calling thread or from workers that share out the installed list. Drivers, clip lengths and
 * applied features have locks of their own. RegisterFunctions publishes the entry points by
 * address id and has to run before these are looked up.
 */
#include "platform/engine/move_controllers.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/class_type.h"
#include "platform/engine/cname.h"
#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"

namespace Engine {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Code built apart from the engine reads these fields at fixed offsets. Moving a member has to
// fail here and not in a running controller.
static_assert(offsetof(MoveComponent, owner) == 0x50);
static_assert(offsetof(MoveComponent, flags) == 0x88);
static_assert(offsetof(MoveComponent, controller) == 0xA8);
static_assert(offsetof(AnimationControllerComponent, driverSource) == 0x48);
static_assert(offsetof(AnimationControllerComponent, owner) == 0x50);
#pragma GCC diagnostic pop

// Byte offsets within the controller, written at install: the pointer to its move component and a
// one-byte attached mark.
constexpr size_t kControllerOwner = 0x10;
constexpr size_t kControllerAttached = 0x20;

using DeleteOp = void*(ENGINE_CALL*)(void* controller);
using SetStepOp = void(ENGINE_CALL*)(void* controller, float dt);
using MoveStepOp = void(ENGINE_CALL*)(void* controller, float* translation, float* rotation);
using AnimStepOp = bool(ENGINE_CALL*)(void* controller, float dt);
using NameOp = uint64_t*(ENGINE_CALL*)(void* controller, uint64_t* name);
using OwnerChangedOp = bool(ENGINE_CALL*)(void* controller, void* reserved, const Handle<Entity>* entity);
using BindOp = void(ENGINE_CALL*)(void* controller, void* source, void* a, void* b);
using UnbindOp = void(ENGINE_CALL*)(void* controller, void* a, void* b, void* c);

Class* moveComponentClass = nullptr;
Class* animationControllerClass = nullptr;

// Every component that holds a controller. Stepping holds the lock shared; installing,
// removing and destroying hold it exclusively, so a step never meets a dying controller.
struct Locomotion {
    // Controller methods run while this is held, and it is not recursive: a slot must not call
    // SetController, RemoveController, DropController or CurrentControllerName on the same thread.
    std::shared_mutex mutex;
    // A component stands here once, and exactly while its controller is set; SetController and
    // Uninstall change both under the exclusive lock.
    std::vector<MoveComponent*> installed;
    std::atomic<bool> refuseNext{false};
    std::atomic<void*> refused{nullptr};
    std::mutex driverMutex;
    std::unordered_map<const void*, const Entity*> boundDrivers;  // driver -> entity
    // Holds the latest block per entity; an unbound driver's entity keeps its last one.
    std::map<const Entity*, std::array<uint8_t, kLocomotionBlockSize>> lastBlocks;
    std::mutex featureMutex;
    std::unordered_map<uint64_t, std::set<std::string>> appliedFeatures;  // by entity id
    std::mutex clipMutex;
    std::unordered_map<uint64_t, float> clipLengths;
    std::vector<std::thread> workers;
    std::atomic<bool> workersRun{false};
};

Locomotion& State() {
    static auto* state = new Locomotion();  // engine workers may outlive static destruction
    return *state;
}

template <class Op>
Op Slot(void* controller, int slot) {
    // The object's first word points to its method table, and slots count from 0. A wrong index or
    // signature compiles and calls the wrong method, so the Op type has to match the slot.
    void** table = *static_cast<void***>(controller);
    return reinterpret_cast<Op>(table[slot]);
}

uint8_t* Bytes(void* object) { return static_cast<uint8_t*>(object); }

// Entity whose controller a driver belongs to: the controller embeds its driver, so the engine
// learns the owner at bind time from the component that is installing or stepping. Reached only
// through the two functions below, never inlined: inside a function of the Microsoft convention
// GCC takes the thread-local lookup call to keep rdi and rsi, which it does not.
thread_local const Entity* bindingEntity = nullptr;

[[gnu::noinline]] void SetBindingEntity(const Entity* entity) { bindingEntity = entity; }
[[gnu::noinline]] const Entity* BindingEntity() { return bindingEntity; }

void ENGINE_CALL EngineTableSlot0(void*) {}
void ENGINE_CALL EmptyMethod() {}

// The engine's own move controller table: what a plug-in copies slot 0 from and recognises the
// build by (slot 0 set, slots 2, 6, 7 and 13 the empty method).
ControllerTable engineControllerTable = {};

void FillEngineTable() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Taken from the address table, so the slots equal the address that others get for this
        // id. The id must therefore be registered first.
        void* empty = reinterpret_cast<void*>(ResolveAddress(kEmptyMethodId));
        for (void*& slot : engineControllerTable) slot = empty;
        engineControllerTable[0] = reinterpret_cast<void*>(&EngineTableSlot0);
    });
}

// The caller holds the exclusive lock. The controller is unbound while it still exists, then
// deleted through its own table: the component owns what was installed on it.
void Uninstall(MoveComponent& component) {
    void* controller = component.controller;
    if (!controller) return;
    SetBindingEntity(component.owner);
    Slot<UnbindOp>(controller, 17)(controller, nullptr, nullptr, nullptr);
    Slot<DeleteOp>(controller, 1)(controller);
    SetBindingEntity(nullptr);
    component.controller = nullptr;
    auto& installed = State().installed;
    installed.erase(std::remove(installed.begin(), installed.end(), &component), installed.end());
}

bool ENGINE_CALL SetController(MoveComponent* component, void* controller) {
    if (!component || !controller) return false;
    Locomotion& state = State();
    std::unique_lock lock(state.mutex);
    // One install is refused after RefuseNextController: exchange clears the request as it reads
    // it. The caller still hears true, the component keeps the controller it had, and the new one
    // is merely recorded.
    if (state.refuseNext.exchange(false)) {
        state.refused = controller;
        return true;
    }
    Uninstall(*component);
    // The owner and the mark are written before slots 15 and 16 run, so the controller can already
    // read them there.
    component->controller = controller;
    *reinterpret_cast<MoveComponent**>(Bytes(controller) + kControllerOwner) = component;
    Bytes(controller)[kControllerAttached] = 1;
    state.installed.push_back(component);
    Handle<Entity> owner(component->owner);
    Slot<OwnerChangedOp>(controller, 15)(controller, nullptr, &owner);
    // Slot 16 may call BindDriver, which is told the driver but not the entity. The thread-local
    // value supplies it for the length of this call and is cleared afterwards.
    SetBindingEntity(component->owner);
    // Null when the entity has no animation component. The controller is bound all the same, but
    // BindDriver refuses a null source.
    AnimationControllerComponent* animation = component->owner ? FindAnimationController(*component->owner) : nullptr;
    Slot<BindOp>(controller, 16)(controller, animation, nullptr, nullptr);
    SetBindingEntity(nullptr);
    return true;
}

bool ENGINE_CALL RemoveController(MoveComponent* component, void* controller) {
    if (!component || !controller) return false;
    std::unique_lock lock(State().mutex);
    // A controller that was replaced in the meantime is no longer this component's, so its removal
    // answers false and leaves the current one alone.
    if (component->controller != controller) return false;
    Uninstall(*component);
    return true;
}

bool ENGINE_CALL BindDriver(void* driver, void* source, void*, void*) {
    if (!driver || !source) return false;
    Locomotion& state = State();
    std::lock_guard lock(state.driverMutex);
    // Binding a driver again overwrites its entity instead of adding a second entry.
    state.boundDrivers[driver] = BindingEntity();
    return true;
}

void ENGINE_CALL UnbindDriver(void* driver, void*, void*, void*) {
    Locomotion& state = State();
    std::lock_guard lock(state.driverMutex);
    state.boundDrivers.erase(driver);
}

bool ENGINE_CALL SendBlock(void* driver, const void* block) {
    Locomotion& state = State();
    std::lock_guard lock(state.driverMutex);
    auto bound = state.boundDrivers.find(driver);
    // Blocks from a driver that is not bound are refused, as there is no entity to file them
    // under.
    if (bound == state.boundDrivers.end() || !block) return false;
    // Copies the whole fixed size, so the block must be at least that long; the sender may reuse
    // it after the call.
    std::memcpy(state.lastBlocks[bound->second].data(), block, kLocomotionBlockSize);
    return true;
}

bool ENGINE_CALL ApplyFeatureToGraph(AnimationControllerComponent* animation, uint64_t name,
                                     const Handle<IScriptable>* feature) {
    if (!animation || !feature || !*feature || !animation->owner) return false;
    Locomotion& state = State();
    std::lock_guard lock(state.featureMutex);
    // A set, so a feature applied in many steps shows once until TakeAppliedFeatures empties it.
    state.appliedFeatures[animation->owner->entityId.hash].insert(NamePool::Text(CName(name)));
    return true;
}

float ENGINE_CALL ClipLength(AnimationControllerComponent* animation, uint64_t clip) {
    // An answer of 0 stands for an unknown clip as well as for a component without a driver
    // source.
    if (!animation || !animation->driverSource) return 0;
    Locomotion& state = State();
    std::lock_guard lock(state.clipMutex);
    auto found = state.clipLengths.find(clip);
    return found == state.clipLengths.end() ? 0 : found->second;
}

void RegisterFunctions() {
    static std::once_flag once;
    // Several entry points call this, possibly from different threads; the work is done once and
    // later callers wait for it to finish.
    std::call_once(once, [] {
        RegisterAddress(kSetControllerId, reinterpret_cast<void*>(&SetController));
        RegisterAddress(kRemoveControllerId, reinterpret_cast<void*>(&RemoveController));
        RegisterAddress(kBindDriverId, reinterpret_cast<void*>(&BindDriver));
        RegisterAddress(kUnbindDriverId, reinterpret_cast<void*>(&UnbindDriver));
        RegisterAddress(kSendBlockId, reinterpret_cast<void*>(&SendBlock));
        RegisterAddress(kEmptyMethodId, reinterpret_cast<void*>(&EmptyMethod));
        RegisterAddress(kClipLengthId, reinterpret_cast<void*>(&ClipLength));
        RegisterAddress(kApplyFeatureId, reinterpret_cast<void*>(&ApplyFeatureToGraph));
        // Comes last because it resolves the empty method registered above.
        FillEngineTable();
    });
}

// Turns the entity by the step's rotation about the vertical axis and moves it by the step.
void ApplyStep(Entity& entity, const float* t, const float* r) {
    Vector4 p = entity.WorldPosition();
    // The step is added along the world's axes and not turned by the entity's orientation; the
    // fourth number is ignored.
    entity.SetWorldPosition({p.X + t[0], p.Y + t[1], p.Z + t[2], 1});
    Quaternion q = entity.WorldOrientation();
    float z = r[2], w = r[3];
    // The product step * q with the step's x and y taken as zero. Standing on the left, it turns
    // about the world's vertical axis even for a tilted entity. Example: q = (0, 0, 0.707, 0.707)
    // and z = w = 0.707 give k = 0.5 + 0.5 = 1 and r = 0.5 - 0.5 = 0, so two quarter turns make a
    // half turn.
    Quaternion turned{w * q.i - z * q.j, w * q.j + z * q.i, w * q.k + z * q.r, w * q.r - z * q.k};
    entity.SetWorldOrientation(turned);
}

void StepOne(MoveComponent& component, float dt) {
    void* controller = component.controller;
    // The caller holds the lock shared. An inactive component keeps its controller and is passed
    // over.
    if (!controller || !component.owner || !(component.flags & MoveComponent::kActive)) return;
    Slot<SetStepOp>(controller, 3)(controller, dt);
    // Starts as no movement and no turn, so a controller that writes nothing leaves the entity in
    // place.
    float translation[4] = {0, 0, 0, 1}, rotation[4] = {0, 0, 0, 1};
    Slot<MoveStepOp>(controller, 4)(controller, translation, rotation);
    ApplyStep(*component.owner, translation, rotation);
    // Runs after the entity has moved, so the animation step sees the new position.
    Slot<AnimStepOp>(controller, 8)(controller, dt);
}

void StepShare(int share, int shares, float dt) {
    std::shared_lock lock(State().mutex);
    const auto& installed = State().installed;
    // Shares interleave: of 7 components and 3 workers, share 0 takes 0, 3 and 6, share 1 takes 1
    // and 4, share 2 takes 2 and 5. Removing one shifts those behind it, so a component may pass
    // to another worker.
    for (size_t i = share; i < installed.size(); i += shares) StepOne(*installed[i], dt);
}

using Clock = std::chrono::steady_clock;

// The longest step a worker takes: one kept off the processor longer leaves its controllers
// behind, and they catch up within their own step bounds.
constexpr float kLongestStep = 0.1f;

// A worker steps its share at the period's pace with the time really elapsed since its last step,
// as the engine does, so a worker that a busy machine delays moves its entities no slower.
void RunWorker(int share, int shares, Clock::duration period, const std::atomic<bool>& run) {
    // Set one period back, so that the first step has about a period's length and not zero.
    Clock::time_point last = Clock::now() - period;
    Clock::time_point next = Clock::now();
    while (run.load()) {
        Clock::time_point now = Clock::now();
        // A worker held up for 0.25 s steps by 0.1 s.
        float dt = std::min(kLongestStep, std::chrono::duration<float>(now - last).count());
        last = now;
        StepShare(share, shares, dt);
        // Example with a period of 10 ms: due at 0 but running at 35, next becomes 10, which is
        // past, so it moves to 45. On time, adding to next and not to now keeps the pace from
        // drifting.
        next += period;
        if (next < now) next = now + period;  // behind: no burst of steps to make up
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

MoveComponent::~MoveComponent() {
    // Waits for running steps to finish, so no worker is inside the controller when it is deleted.
    std::unique_lock lock(State().mutex);
    Uninstall(*this);
}

Class* MoveComponent::GetNativeType() { return moveComponentClass; }

Class* AnimationControllerComponent::GetNativeType() { return animationControllerClass; }

MoveComponent* AddLocomotion(Entity& entity) {
    RegisterFunctions();
    // The local handles end with this function, so the returned pointer lasts as long as the
    // entity keeps the component.
    Handle<MoveComponent> mover = MakeHandle<MoveComponent>();
    mover->owner = &entity;
    mover->name = NamePool::Add("movement");
    Handle<AnimationControllerComponent> animation = MakeHandle<AnimationControllerComponent>();
    animation->name = NamePool::Add("animationController");
    // The component serves as its own driver source; ClipLength answers 0 without one.
    animation->driverSource = animation.Get();
    animation->owner = &entity;
    animation->ownerHandle = WeakHandle<Entity>(Handle<Entity>(&entity));
    entity.AddComponent(mover);
    entity.AddComponent(animation);
    return mover.Get();
}

MoveComponent* FindMoveComponent(Entity& entity) {
    for (uint32_t i = 0; i < entity.componentCount; ++i) {
        Component* component = entity.components[i];
        // Compares the exact class: a component of a derived class is not found.
        if (component->GetNativeType() == moveComponentClass) return static_cast<MoveComponent*>(component);
    }
    return nullptr;
}

void StepMoveControllers(float dt) { StepShare(0, 1, dt); }

void StartMoveWorkers(int count, float hz) {
    Locomotion& state = State();
    // Workers of an earlier start are joined first, so two sets never share the list or the run
    // flag.
    StopMoveWorkers();
    state.workersRun = true;
    // A rate of 50 gives a period of 20 ms; the rate has to be above zero.
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    for (int share = 0; share < count; ++share) {
        // The captured state is never destroyed, so the reference holds for as long as a worker
        // runs.
        state.workers.emplace_back([share, count, period, &state] { RunWorker(share, count, period, state.workersRun); });
    }
}

void StopMoveWorkers() {
    Locomotion& state = State();
    state.workersRun = false;
    // A worker looks at the flag after its sleep, so joining may take about a period. A worker
    // must not call this, as it would wait for itself.
    for (std::thread& worker : state.workers) worker.join();
    state.workers.clear();
}

// The worker list has no lock: starting, stopping and this question belong to one thread.
bool MoveWorkersRun() { return !State().workers.empty(); }

void RefuseNextController() { State().refuseNext = true; }

void* RefusedController() { return State().refused.load(); }

void DropController(MoveComponent& component) {
    std::unique_lock lock(State().mutex);
    // Takes whatever is installed without the caller naming it; with nothing installed it does
    // nothing.
    Uninstall(component);
}

std::optional<std::array<uint8_t, kLocomotionBlockSize>> LastLocomotionBlock(const Entity& entity) {
    Locomotion& state = State();
    std::lock_guard lock(state.driverMutex);
    auto found = state.lastBlocks.find(&entity);
    if (found == state.lastBlocks.end()) return std::nullopt;
    // Returned by value under the lock, so a later block does not change what the caller holds.
    return found->second;
}

bool IsDriverBound(const Entity& entity) {
    Locomotion& state = State();
    std::lock_guard lock(state.driverMutex);
    // The map runs from driver to entity, so the question about an entity has to look through the
    // values.
    return std::any_of(state.boundDrivers.begin(), state.boundDrivers.end(),
                       [&entity](const auto& bound) { return bound.second == &entity; });
}

std::string CurrentControllerName(MoveComponent& component) {
    std::shared_lock lock(State().mutex);
    void* controller = component.controller;
    if (!controller) return {};
    uint64_t name = 0;
    // The controller writes the name's hash through the pointer; the shared lock keeps it from
    // being deleted during the call.
    Slot<NameOp>(controller, 11)(controller, &name);
    return NamePool::Text(CName(name));
}

AnimationControllerComponent* FindAnimationController(Entity& entity) {
    for (uint32_t i = 0; i < entity.componentCount; ++i) {
        Component* component = entity.components[i];
        if (component->GetNativeType() == animationControllerClass) return static_cast<AnimationControllerComponent*>(component);
    }
    return nullptr;
}

std::set<std::string> TakeAppliedFeatures(const Entity& entity) {
    Locomotion& state = State();
    std::lock_guard lock(state.featureMutex);
    auto found = state.appliedFeatures.find(entity.entityId.hash);
    if (found == state.appliedFeatures.end()) return {};
    // Taken and erased in one locked step: a second call answers an empty set until a feature is
    // applied again.
    std::set<std::string> names = std::move(found->second);
    state.appliedFeatures.erase(found);
    return names;
}

void SetClipLength(std::string_view clip, float seconds) {
    Locomotion& state = State();
    std::lock_guard lock(state.clipMutex);
    state.clipLengths[CName(clip).hash] = seconds;
}

BuildPositions StandInBuildPositions() {
    // Registers first, as the clip function's address is resolved below.
    RegisterFunctions();
    Dl_info info{};
    dladdr(reinterpret_cast<const void*>(&engineControllerTable), &info);
    auto base = reinterpret_cast<uint64_t>(info.dli_fbase);
    // Positions are offsets from where the library is loaded: a table at 0x7f0000205000 in a
    // library at 0x7f0000200000 gives 0x5000, whatever the load address of the run.
    return {"libvantorel_engine.so", reinterpret_cast<uint64_t>(&engineControllerTable) - base,
            ResolveAddress(kClipLengthId) - base, true};
}

void RegisterLocomotionTypes(TypeSystem& types) {
    Class* component = types.GetClass("entIComponent");
    // The descriptors have to be set before components are looked up, since both Find functions
    // compare against them.
    moveComponentClass = RegisterNativeClass<MoveComponent>(types, "moveComponent", component);
    animationControllerClass = RegisterNativeClass<AnimationControllerComponent>(types, "entAnimationControllerComponent", component);
    RegisterFunctions();
}

}  // namespace Engine
