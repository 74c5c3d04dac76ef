/*
 * Holds script callbacks until their time on the engine's clock has come and runs them at the
 * start of a frame. The script functions add and drop entries in the delay system of a game
 * instance, and BeginFrame moves the clock and then works through the due ones between the other
 * per-frame updates. Registration fills the two class pointers that lookup and creation depend on,
 * so RegisterDelaySystemTypes must run before CreateDelaySystem. Entries are shared between the
 * script functions and the running loop, which is written to bear changes made by the callbacks it
 * runs.
 */
#include "platform/engine/delay_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/entity_events.h"
#include "platform/engine/ink_icons.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/ink_animations.h"
#include "platform/engine/map_screens.h"
#include "platform/engine/memory.h"
#include "platform/engine/player_vitals.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

// The value scripts keep to cancel a callback. An id of 0 means nothing was armed, since real ids
// start at 1. The layout must match the struct registered as "gameDelayID", with its field at
// offset 0.
struct DelayID {
    uint64_t id;
};

// The scripts' engine time ("EngineTime"): seconds on the engine's clock.
struct ScriptEngineTime {
    double seconds;
};

// Native base of the scripts' callback classes. It carries no data; RunDueCallbacks raises
// DelayDue on it when its time comes.
class DelayCallbackObject final : public IScriptable {
public:
    Class* GetNativeType() override;
};

class DelaySystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    // One armed callback. The handle keeps the object alive until it has run or is cancelled, even
    // if the script drops its own reference.
    struct Entry {
        uint64_t id;
        int64_t dueMicros;
        Handle<IScriptable> callback;
    };
    std::vector<Entry> entries;  // in arming order
    // Counts up and is not reset here, so an old id does not come to name a later callback.
    uint64_t nextId = 1;
};

Class* callbackClass = nullptr;
Class* delaySystemClass = nullptr;

// Null without an instance or before the types are registered. The pointer is borrowed: the
// instance keeps the system alive.
DelaySystem* DelaySystemOf(GameInstance* instance) {
    if (!instance || !delaySystemClass) return nullptr;
    return static_cast<DelaySystem*>(instance->GetSystem(delaySystemClass).Get());
}

// Arguments come off the frame in the order of the registered signature, and the end marker must
// be passed before the function returns, even when nothing gets armed.
void ArmCallback(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> callback;
    float delay = 0;
    bool dilated = false;
    frame->ReadArgument(&callback);
    frame->ReadArgument(&delay);
    // Read to move past the argument; the delay counts on the engine's clock whatever its value.
    frame->ReadArgument(&dilated);
    frame->SkipEndOfArguments();
    auto* system = static_cast<DelaySystem*>(context);
    DelayID id{0};
    // A null callback uses up no id and answers 0. NaN and negative delays count as 0, and the cap
    // of 1e9 seconds gives 1e15 microseconds, which fits 64 bits. A delay of 0.1 becomes 100000;
    // armed at 250000, it is due at 350000.
    if (callback) {
        // Whole microseconds, so that a 0.1 s timer on 0.05 s frames comes due on the frame.
        int64_t delayMicros = std::isnan(delay) ? 0 : std::llround(std::clamp<double>(delay, 0, 1e9) * 1e6);
        id.id = system->nextId++;
        system->entries.push_back({id.id, CurrentEngineTime().micros + delayMicros, std::move(callback)});
    }
    if (result) *static_cast<DelayID*>(result) = id;
}

// An id of 0, or one that has already run or been cancelled, matches nothing and leaves the list
// as it is. A callback may call this while due callbacks are running, because that loop walks a
// copy and looks each id up again.
void CancelCallback(IScriptable* context, StackFrame* frame, void*, IType*) {
    DelayID id{0};
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    auto& entries = static_cast<DelaySystem*>(context)->entries;
    std::erase_if(entries, [&](const DelaySystem::Entry& entry) { return entry.id == id.id; });
}

// Without an instance in the argument the result is left untouched.
void GetDelaySystem(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    if (result && game.instance) *static_cast<Handle<IScriptable>*>(result) = game.instance->GetSystem(delaySystemClass);
}

// The game argument is read to keep the frame in step; the clock itself is asked without an
// instance.
void GetEngineTime(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    if (result) *static_cast<ScriptEngineTime*>(result) = {CurrentEngineTime().Seconds()};
}

// A float has 24 significant bits, so the result coarsens as the clock grows: past 65536 seconds
// its steps are 1/128 s, about 8 ms. EngineTimeToDouble keeps the full value.
void EngineTimeToFloat(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptEngineTime time{0};
    frame->ReadArgument(&time);
    frame->SkipEndOfArguments();
    if (result) *static_cast<float*>(result) = static_cast<float>(time.seconds);
}

void EngineTimeToDouble(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptEngineTime time{0};
    frame->ReadArgument(&time);
    frame->SkipEndOfArguments();
    if (result) *static_cast<double*>(result) = time.seconds;
}

// Creates a native function and hangs it on its owner as a member or static one, with the flag to
// match. An empty result type leaves the function without a result.
Function* Native(TypeSystem& types, Class* owner, FunctionKind kind, const char* name, NativeHandler handler,
                 std::initializer_list<const char*> parameters, const char* resultType) {
    uint32_t flags = kFunctionNative | (kind == FunctionKind::Member ? 0u : uint32_t{kFunctionStatic});
    Function* function = types.CreateFunction(kind, owner, name, name, handler, flags);
    for (const char* parameter : parameters) function->AddParam(parameter, "arg");
    if (*resultType) function->SetReturnType(resultType);
    if (kind == FunctionKind::Member) {
        owner->AddFunction(function);
    } else {
        owner->AddStaticFunction(function);
    }
    return function;
}

// The parent is looked up at once, so it has to be registered before its child. Both name tables
// are filled, so that the type is found from the script name and the script name from the type.
template <class T>
Class* RegisterClass(TypeSystem& types, const char* name, const char* scriptName, const char* parent) {
    auto* type = NewTypeObject<NativeClass<T>>(name);  // lives as long as the process
    type->parent = types.GetClass(CName(parent));
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    types.SetScriptToNative(scriptName, name);
    types.SetNativeToScript(name, scriptName);
    return type;
}

void RegisterStruct(TypeSystem& types, const char* name, const char* scriptName, StructType* type) {
    types.RegisterType(type, types.NextAsyncTypeId());
    types.SetScriptToNative(scriptName, name);
    types.SetNativeToScript(name, scriptName);
}

}  // namespace

// These answer null until RegisterDelaySystemTypes has set the pointers.
Class* DelayCallbackObject::GetNativeType() { return callbackClass; }
Class* DelaySystem::GetNativeType() { return delaySystemClass; }

void RegisterDelaySystemTypes(TypeSystem& types) {
    // Types live as long as the process.
    RegisterStruct(types, "gameDelayID", "DelayID",
                   new StructType("gameDelayID", sizeof(DelayID), alignof(DelayID), {{"id", types.GetType("Uint64"), 0}}));
    RegisterStruct(types, "EngineTime", "EngineTime",
                   new StructType("EngineTime", sizeof(ScriptEngineTime), alignof(ScriptEngineTime),
                                  {{"seconds", types.GetType("Double"), 0}}));
    callbackClass = RegisterClass<DelayCallbackObject>(types, "gameDelaySystemScriptedCallback", "DelayCallback", "IScriptable");
    delaySystemClass = RegisterClass<DelaySystem>(types, "gameDelaySystem", "DelaySystem", "gameIGameSystem");
    Native(types, delaySystemClass, FunctionKind::Member, "DelayCallback", &ArmCallback,
           {"handle:gameDelaySystemScriptedCallback", "Float", "Bool"}, "gameDelayID");
    Native(types, delaySystemClass, FunctionKind::Member, "CancelCallback", &CancelCallback, {"gameDelayID"}, "");
    Class* game = types.GetClass("ScriptGameInstance");
    Native(types, game, FunctionKind::Static, "GetDelaySystem", &GetDelaySystem, {"ScriptGameInstance"}, "handle:gameDelaySystem");
    Native(types, game, FunctionKind::Static, "GetEngineTime", &GetEngineTime, {"ScriptGameInstance"}, "EngineTime");
    // Shares the handler of GetEngineTime, so both functions answer the same clock.
    Native(types, game, FunctionKind::Static, "GetSimTime", &GetEngineTime, {"ScriptGameInstance"}, "EngineTime");
    // A struct has no class of its own to own functions, so its static ones go to the holder that
    // StructStatics gives for the name.
    Class* time = StructStatics(CName("EngineTime"));
    Native(types, time, FunctionKind::Static, "ToFloat", &EngineTimeToFloat, {"EngineTime"}, "Float");
    Native(types, time, FunctionKind::Static, "ToDouble", &EngineTimeToDouble, {"EngineTime"}, "Double");
}

// The map serves lookup by class and the list holds the same object. The key is delaySystemClass,
// so the types must be registered first.
void CreateDelaySystem(GameInstance& instance) {
    Handle<IGameSystem> system(NewTypeObject<DelaySystem>());
    system->gameInstance = &instance;
    instance.systemMap[delaySystemClass] = system;
    instance.systems.push_back(system);
}

namespace {

// Due entries are copied out before any of them runs, because a callback may arm or cancel others
// and so change the list. One armed during the loop is not in the copy and waits for the next
// frame, even with a delay of 0.
void RunDueCallbacks() {
    DelaySystem* system = DelaySystemOf(CurrentGameInstance());
    if (!system) return;
    int64_t now = CurrentEngineTime().micros;
    std::vector<DelaySystem::Entry> due;
    for (const DelaySystem::Entry& entry : system->entries) {
        if (entry.dueMicros <= now) due.push_back(entry);
    }
    // The stable sort keeps arming order among equal times: A due at 300, B at 100 and C at 300
    // run as B, A, C.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.dueMicros < b.dueMicros; });
    for (DelaySystem::Entry& entry : due) {
        // Cancelled by a callback that ran before it: skip it.
        auto at = std::find_if(system->entries.begin(), system->entries.end(), [&](const auto& e) { return e.id == entry.id; });
        if (at == system->entries.end()) continue;
        // Removed before it runs, so a callback that arms itself again gets a new entry that
        // stays. The copy in due still holds the object during the call.
        system->entries.erase(at);
        RaiseGameMethod(GameMethod::DelayDue, entry.callback.Get());
    }
}

}  // namespace

// The order matters. The clock moves first, so callbacks are measured against the new time, and
// icons load before callbacks run, so those a callback asks for wait a frame.
void BeginFrame(double seconds) {
    AdvanceEngineTime(seconds);
    // Icons asked for in an earlier frame load now; what this frame asks for loads at the next.
    LoadRequestedIcons();
    // A screen opened during a frame shows at the next one, as the game's menus do.
    UpdateMapScreens();
    // Runs before the queued events are raised, so an event that a callback queues can still go
    // out in this frame.
    RunDueCallbacks();
    RaiseQueuedEvents();
    AdvanceInkAnimations();
    AttachQueuedPopups();
    DeliverMenuEvents();
    StepPlayerVitals();
}

}  // namespace Engine
