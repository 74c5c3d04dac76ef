#pragma once
// The type system, one per process: it lives in the engine library, which the game and every
// module it loads share, so a plug-in registers into the same table the game reads. Types are
// found by name; classes, functions and properties
// are registered in passes: at start-up the engine runs a registration pass and then a
// post-registration pass, each of which calls the callbacks handed to it for that kind of pass.
// A callback handed over while a pass runs waits for the next pass of its kind. The host (the
// stand-in game) runs the passes.
//
// Registration happens on one thread at a time; lookups may come from any thread. A class's
// function and property lists change only during registration.
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/function.h"

namespace Engine {

using RegistrationCallback = void (*)();

class TypeSystem {
public:
    static TypeSystem& Get();

    // Null when the type system has no type of that name.
    IType* GetType(CName name) const;
    // Null when the name is unknown or not a class. A script name that the name map knows
    // finds its native class.
    Class* GetClass(CName name) const;
    // A type by its name, else by a script name that the name map knows; null when unknown.
    IType* FindType(CName nameOrScriptName) const;
    // A type by its type-system name; "handle:X" and "whandle:X" exist for every known class X,
    // "array:T" for every known type T. Null when unknown.
    IType* ResolveTypeName(std::string_view name);

    // Registers a type that the caller keeps alive for the life of the process.
    void RegisterType(IType* type, uint32_t asyncId);
    // The next id of the process-wide counter of asynchronously registered types.
    uint32_t NextAsyncTypeId();

    // A new function object owned by the type system. Member and static functions still have to
    // be added to their class, global functions registered.
    Function* CreateFunction(FunctionKind kind, Class* owner, std::string fullName, std::string shortName,
                             NativeHandler handler, uint32_t flags);
    // Registers (or replaces by full name) a global function.
    void RegisterFunction(Function* global);
    // Takes the global function of that name away (the type system keeps the object).
    void UnregisterFunction(CName name);
    Function* GetFunction(CName name) const;

    void SetScriptToNative(std::string_view scriptName, std::string_view nativeName);
    void SetNativeToScript(std::string_view nativeName, std::string_view scriptName);

    void AddRegisterCallback(RegistrationCallback callback);
    void AddPostRegisterCallback(RegistrationCallback callback);

    // Host side: run one pass of each kind; returns how many callbacks ran.
    size_t RunRegisterPass();
    size_t RunPostRegisterPass();

    // Snapshots for the type table dump; ordered by name.
    std::vector<Class*> Classes() const;
    std::vector<Function*> GlobalFunctions() const;
    std::vector<std::pair<std::string, std::string>> ScriptToNative() const;
    std::vector<std::pair<std::string, std::string>> NativeToScript() const;

private:
    TypeSystem();
    void RegisterBuiltInTypes();
    void AddOwned(std::unique_ptr<IType> type);
    size_t RunPass(std::vector<RegistrationCallback>& pending);

    mutable std::shared_mutex mutex_;
    std::unordered_map<CName, IType*> types_;
    std::unordered_map<CName, Function*> globals_;
    std::unordered_map<CName, std::pair<std::string, std::string>> scriptToNative_;
    std::unordered_map<CName, std::pair<std::string, std::string>> nativeToScript_;
    std::vector<RegistrationCallback> registerCallbacks_;
    std::vector<RegistrationCallback> postRegisterCallbacks_;
    std::vector<std::unique_ptr<IType>> ownedTypes_;
    std::vector<std::unique_ptr<Function>> ownedFunctions_;
    uint32_t asyncTypeIds_ = 0;
};

}  // namespace Engine
