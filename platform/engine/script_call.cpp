/*
 * Runs engine functions with typed arguments, and finds them by name for callers that hold no
 * Function. A call by name looks the function up and hands whatever it found, even null, to the
 * executor. ExecuteFunction then checks the whole call before running anything, runs the body into
 * a local result, and copies that result to the caller at the end. The outermost body on each
 * thread is also counted and timed, in counters shared by all threads.
 */
#include "platform/engine/script_call.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/engine/handle_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

bool IsHandle(const IType* type) { return type->Kind() == TypeKind::Handle || type->Kind() == TypeKind::WeakHandle; }

// A value of type `given` may stand where `wanted` is declared: the same type, or a reference of
// the same kind whose object (when there is one) is of the declared class.
bool Fits(const IType* wanted, const IType* given, const void* value) {
    // Types are compared by pointer, which settles values and references of identical type. A
    // value type has no conversion, so an Int32 never fits a Float.
    if (wanted == given) return true;
    if (!IsHandle(wanted) || wanted->Kind() != given->Kind()) return false;
    // The object's own class decides, not the class in the given type: a "handle:IScriptable"
    // holding a derived object fits a parameter declared as a handle of its base. An empty
    // reference fits any class.
    IScriptable* object = static_cast<const HandleType*>(given)->Referent(value);
    return !object || object->GetType()->IsA(static_cast<const HandleType*>(wanted)->Inner());
}

// A result of type `returned` may be stored in a location of type `wanted`.
bool ResultFits(const IType* wanted, const IType* returned) {
    if (wanted == returned) return true;
    if (!IsHandle(wanted) || wanted->Kind() != returned->Kind()) return false;
    // There is no object to inspect before the call, so the declared classes decide. A function
    // returning a handle of a derived class may fill a location for its base, but not the other
    // way round.
    return static_cast<const HandleType*>(returned)->Inner()->IsA(static_cast<const HandleType*>(wanted)->Inner());
}

bool CallFits(Function* function, IScriptable* context, std::span<const ScriptArgument> arguments,
              const ScriptArgument* result) {
    const auto& params = function->Params();
    // The counts must match before the loop, which indexes both lists with the same i.
    if (params.size() != arguments.size()) return false;
    for (size_t i = 0; i < params.size(); ++i) {
        if (!Fits(params[i].type, arguments[i].type, arguments[i].value)) return false;
    }
    if (function->Kind() == FunctionKind::Member) {
        if (!context || !context->GetType()->IsA(function->Owner())) return false;
    }
    // Asking for a result from a function without a return type fails the call. Passing no result
    // location is accepted for either sort of function.
    if (result && (!function->ReturnType() || !ResultFits(result->type, function->ReturnType()))) return false;
    // A function with neither a native handler nor a script body has nothing to run, and Run
    // relies on one of them being there.
    return function->handler || function->scriptBody;
}

void Run(Function* function, IScriptable* context, std::span<const ScriptArgument> arguments, void* local) {
    IType* returnType = function->ReturnType();
    if (function->scriptBody) {
        constexpr size_t kInlineValues = 16;
        // Up to 16 arguments need no allocation; a 17th moves the whole pointer list to the
        // vector. The array starts uninitialised, and only the entries for given arguments are
        // filled.
        std::array<void*, kInlineValues> inlineValues;
        std::vector<void*> moreValues;
        void** values = inlineValues.data();
        if (arguments.size() > kInlineValues) {
            moreValues.resize(arguments.size());
            values = moreValues.data();
        }
        for (size_t i = 0; i < arguments.size(); ++i) values[i] = arguments[i].value;
        function->scriptBody(context, values, local);
        return;
    }
    // Native handlers take no pointer list: they read their arguments in order from this frame,
    // which has to outlive the handler's call.
    StackFrame frame(context, arguments);
    frame.function = function;
    function->handler(context, &frame, local, returnType);
}

std::atomic<uint64_t> bodiesRun{0};
std::atomic<uint64_t> bodyNanoseconds{0};
// The nesting depth is kept per thread, so a body running on one thread does not make another
// thread's outermost body look nested.
thread_local int bodiesRunning = 0;

// Times the outermost body only: a body that calls further functions holds their time already.
void TimedRun(Function* function, IScriptable* context, std::span<const ScriptArgument> arguments, void* local) {
    // The destructor lowers the depth on both ways out, including the early return for nested
    // bodies. The outermost body sees a depth of 1; one it calls sees 2 and runs untimed.
    struct Nesting {
        Nesting() { ++bodiesRunning; }
        ~Nesting() { --bodiesRunning; }
    } nesting;
    if (bodiesRunning > 1) return Run(function, context, arguments, local);
    auto start = std::chrono::steady_clock::now();
    Run(function, context, arguments, local);
    auto took = std::chrono::steady_clock::now() - start;
    bodiesRun.fetch_add(1, std::memory_order_relaxed);
    bodyNanoseconds.fetch_add(static_cast<uint64_t>(std::chrono::nanoseconds(took).count()), std::memory_order_relaxed);
}

}  // namespace

bool ExecuteFunction(Function* function, IScriptable* context, const ScriptArgument* arguments, uint32_t count,
                     const ScriptArgument* result) {
    if (!function) return false;
    std::span<const ScriptArgument> given(arguments, count);
    if (!CallFits(function, context, given, result)) return false;
    IType* returnType = function->ReturnType();
    // Static and global functions get a null context even if the caller passed an object.
    if (function->Kind() != FunctionKind::Member) context = nullptr;
    if (!returnType) {
        TimedRun(function, context, given, nullptr);
        return true;
    }
    // The result goes to a local first, so that the caller's location changes only on success.
    // Small results (every value type and handle) stay on the stack.
    constexpr size_t kInlineResult = 64;
    alignas(std::max_align_t) std::byte inlineResult[kInlineResult];
    // Both size and alignment must fit the buffer. A type that fails either test gets its own
    // allocation, freed below under the same flag.
    bool inlined = returnType->Size() <= kInlineResult && returnType->Alignment() <= alignof(std::max_align_t);
    void* local = inlineResult;
    if (inlined) {
        std::memset(inlineResult, 0, returnType->Size());
    } else {
        local = AllocateTypeObject(returnType->Size(), returnType->Alignment());
    }
    returnType->Construct(local);
    TimedRun(function, context, given, local);
    // The local is destructed whether or not the caller wanted the result, so anything it owns is
    // released after the copy is made.
    if (result) result->type->Assign(result->value, local);
    returnType->Destruct(local);
    if (!inlined) FreeTypeObject(local);
    return true;
}

uint64_t ScriptBodiesRun() { return bodiesRun.load(std::memory_order_relaxed); }

uint64_t ScriptBodyNanoseconds() { return bodyNanoseconds.load(std::memory_order_relaxed); }

Function* FindMethod(const Class* type, CName name) {
    // The nearest class wins, so a method on a derived class hides one of the same name on its
    // ancestors.
    for (const Class* c = type; c; c = c->parent) {
        if (Function* function = c->FindFunction(name)) return function;
    }
    return nullptr;
}

Function* FindStaticFunction(CName className, CName functionName) {
    Class* type = TypeSystem::Get().GetClass(className);
    // A name that belongs to no class may still be a struct with static functions, which are kept
    // in a class of their own.
    if (!type) type = StructStatics(className);
    for (const Class* c = type; c; c = c->parent) {
        if (Function* function = c->FindStaticFunction(functionName)) return function;
    }
    return nullptr;
}

Function* FindGlobalFunction(CName name) { return TypeSystem::Get().GetFunction(name); }

bool CallMethod(ScriptExecutor executor, IScriptable* object, CName name, const ScriptArgument* result,
                std::span<const ScriptArgument> arguments) {
    if (!executor || !object) return false;
    // A failed lookup gives null, which ExecuteFunction turns into false. The object is checked
    // first because its class is needed for the lookup.
    Function* function = FindMethod(object->GetType(), name);
    return executor(function, object, arguments.data(), static_cast<uint32_t>(arguments.size()), result);
}

bool CallStatic(ScriptExecutor executor, CName className, CName functionName, const ScriptArgument* result,
                std::span<const ScriptArgument> arguments) {
    if (!executor) return false;
    Function* function = FindStaticFunction(className, functionName);
    return executor(function, nullptr, arguments.data(), static_cast<uint32_t>(arguments.size()), result);
}

bool CallGlobal(ScriptExecutor executor, CName name, const ScriptArgument* result,
                std::span<const ScriptArgument> arguments) {
    if (!executor) return false;
    Function* function = FindGlobalFunction(name);
    return executor(function, nullptr, arguments.data(), static_cast<uint32_t>(arguments.size()), result);
}

}  // namespace Engine
