#pragma once
// Native handlers made from C++ functions. Every handler of the plug-in works alike: it reads
// the arguments from the script call frame in declaration order, each into a local of the
// parameter's engine value type (strings, handles, vectors, ids by value), steps over the
// frame's end-of-arguments marker, calls the body, and stores the result when the caller gave a
// location (a handle there is replaced and the old one released). Handlers do not check the
// thread; bodies that must run on the game thread do.
//
// Three forms of body:
//   Native<&F>  F(args...): a static or global function, or a method that needs no receiver;
//   Bound<&F>   F(Receiver&, args...): a method body that takes its receiver first;
//   Member<&M>  Receiver::M(args...).
// A body's parameter and result types must be the engine value types of the names it is
// registered with; NativeMethod keeps their sizes so that a test compares them.
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/engine/function.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type.h"

namespace Vantorel::Natives {

template <class... Params>
std::tuple<std::decay_t<Params>...> ReadArguments(Engine::StackFrame* frame) {
    std::tuple<std::decay_t<Params>...> values;
    std::apply([frame](auto&... value) { (frame->ReadArgument(&value), ...); }, values);
    frame->SkipEndOfArguments();
    return values;
}

// What the three forms share: the reading, the call and the result.
template <class Result, class... Params>
struct Form {
    template <class Invoke>
    static void Run(Engine::IScriptable* context, Engine::StackFrame* frame, void* result, Engine::IType* resultType,
                    Invoke invoke) {
        auto arguments = ReadArguments<Params...>(frame);
        auto call = [&] { return std::apply([&](auto&... values) { return invoke(context, values...); }, arguments); };
        if constexpr (std::is_void_v<Result>) {
            call();
        } else {
            Result value = call();
            if (result && resultType) resultType->Assign(result, &value);
        }
    }
    static std::vector<size_t> ParamSizes() { return {sizeof(std::decay_t<Params>)...}; }
    static constexpr size_t ResultSize() {
        if constexpr (std::is_void_v<Result>) {
            return 0;
        } else {
            return sizeof(Result);
        }
    }
};

template <auto Body>
struct Native;

template <class Result, class... Params, Result (*Body)(Params...)>
struct Native<Body> : Form<Result, Params...> {
    static void Handle(Engine::IScriptable* context, Engine::StackFrame* frame, void* result, Engine::IType* type) {
        Native::Run(context, frame, result, type, [](Engine::IScriptable*, auto&... values) { return Body(values...); });
    }
};

template <auto Body>
struct Bound;

template <class Receiver, class Result, class... Params, Result (*Body)(Receiver&, Params...)>
struct Bound<Body> : Form<Result, Params...> {
    static void Handle(Engine::IScriptable* context, Engine::StackFrame* frame, void* result, Engine::IType* type) {
        Bound::Run(context, frame, result, type, [](Engine::IScriptable* receiver, auto&... values) {
            return Body(static_cast<Receiver&>(*receiver), values...);
        });
    }
};

template <auto Body>
struct Member;

template <class Receiver, class Result, class... Params, Result (Receiver::*Body)(Params...)>
struct Member<Body> : Form<Result, Params...> {
    static void Handle(Engine::IScriptable* context, Engine::StackFrame* frame, void* result, Engine::IType* type) {
        Member::Run(context, frame, result, type, [](Engine::IScriptable* receiver, auto&... values) {
            return (static_cast<Receiver&>(*receiver).*Body)(values...);
        });
    }
};

template <class Receiver, class Result, class... Params, Result (Receiver::*Body)(Params...) const>
struct Member<Body> : Form<Result, Params...> {
    static void Handle(Engine::IScriptable* context, Engine::StackFrame* frame, void* result, Engine::IType* type) {
        Member::Run(context, frame, result, type, [](Engine::IScriptable* receiver, auto&... values) {
            return (static_cast<const Receiver&>(*receiver).*Body)(values...);
        });
    }
};

// One registered function: its name (full and short), the handler, member or static, and its
// parameter and result types by their type-system names ("" for none).
struct NativeMethod {
    const char* name;
    Engine::NativeHandler handler;
    Engine::FunctionKind kind;
    std::vector<const char*> parameterTypes;
    const char* resultType;
    std::vector<size_t> parameterSizes;  // of the body's C++ types, in order
    size_t resultSize;
};

template <class Body>
NativeMethod Describe(const char* name, Engine::FunctionKind kind, std::vector<const char*> parameterTypes,
                      const char* resultType) {
    return {name, &Body::Handle, kind, std::move(parameterTypes), resultType, Body::ParamSizes(), Body::ResultSize()};
}

}  // namespace Vantorel::Natives
