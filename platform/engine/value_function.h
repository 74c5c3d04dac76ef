#pragma once
// A native handler made of a plain C++ function of values (numbers, vectors, ids): it reads
// each argument from the call frame into a value of the parameter's C++ type, calls the
// function and writes its result. The function's types must be the registered types' layouts.
#include <tuple>
#include <type_traits>

#include "platform/engine/stack_frame.h"

namespace Engine {

template <class F>
struct ValueCall;

template <class R, class... A>
struct ValueCall<R (*)(A...)> {
    static void Run(R (*function)(A...), StackFrame* frame, void* result) {
        std::tuple<std::decay_t<A>...> arguments{};
        std::apply([frame](auto&... value) { (frame->ReadArgument(&value), ...); }, arguments);
        frame->SkipEndOfArguments();
        R value = std::apply(function, arguments);
        if (result) *static_cast<R*>(result) = value;
    }
};

template <auto F>
void ValueHandler(IScriptable*, StackFrame* frame, void* result, IType*) {
    ValueCall<decltype(F)>::Run(F, frame, result);
}

}  // namespace Engine
