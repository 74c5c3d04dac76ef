#pragma once
// Functions of the type system: global functions, member functions and static functions of a
// class. A function's body is either a native handler, which reads its arguments from a call
// frame, or a script body (a function that the game-side scripts define; on this machine a C++
// callable with declared parameter types).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/cname.h"

namespace Engine {

class Class;
class IScriptable;
class IType;
class StackFrame;

enum FunctionFlags : uint32_t {
    kFunctionNative = 1,
    kFunctionStatic = 2,
    kFunctionEvent = 4,  // a callback ("cb func") that the engine may raise events on
    kFunctionWrapper = 8,  // a script's wrapper of a method (@wrapMethod), around the method it wraps
};

enum class FunctionKind { Global, Member, Static };

// context: the receiving object (null for static and global functions); result: where the
// result goes, of type resultType, or null when the caller does not want it.
using NativeHandler = void (*)(IScriptable* context, StackFrame* frame, void* result, IType* resultType);

// arguments[i] points at a value of parameter i's type; result as for native handlers.
using ScriptBody = std::function<void(IScriptable* context, void* const* arguments, void* result)>;

struct Parameter {
    std::string name;
    IType* type;
    // An out parameter: the argument is the caller's storage, which the body writes.
    bool out = false;
};

class Function {
public:
    Function(FunctionKind kind, Class* owner, std::string fullName, std::string shortName, uint32_t flags);

    FunctionKind Kind() const { return kind_; }
    Class* Owner() const { return owner_; }
    const std::string& FullName() const { return fullName_; }
    const std::string& ShortName() const { return shortName_; }
    CName FullNameHash() const { return fullNameHash_; }
    CName ShortNameHash() const { return shortNameHash_; }
    uint32_t flags;

    // Adds a parameter by its type's name; a name the type system does not know is left out
    // (false).
    bool AddParam(std::string_view typeName, std::string name, bool out = false);
    // Adds a parameter of a type the caller has at hand (the type system's own types at its start).
    void AddParam(IType* type, std::string name) { params_.push_back({std::move(name), type, false}); }
    // Sets the return type by name; an unknown name leaves the function without one (false).
    bool SetReturnType(std::string_view typeName);
    // Sets a return type the caller has at hand (the type system's own types at its start).
    void SetReturnType(IType* type) { returnType_ = type; }

    const std::vector<Parameter>& Params() const { return params_; }
    IType* ReturnType() const { return returnType_; }

    NativeHandler handler = nullptr;
    ScriptBody scriptBody;
    // The script machine's compiled body behind scriptBody, so that scripts call scripts
    // directly; null for C++ bodies.
    const void* machineCode = nullptr;

private:
    FunctionKind kind_;
    Class* owner_;
    std::string fullName_;
    std::string shortName_;
    // Every call by name compares them, so they are hashed once.
    CName fullNameHash_;
    CName shortNameHash_;
    std::vector<Parameter> params_;
    IType* returnType_ = nullptr;
};

}  // namespace Engine
