#pragma once
// The plug-in's native classes in the game's type system: NetworkGameSystem, PlayerActionTracker
// and AvatarAssembler, each under its native name and its script name in the scripts' module
// "Vantorel.Network.Managers", with every method and property the scripts declare; the static
// GetNetworkGameSystem on the engine's ScriptGameInstance; and the network game system of each
// game instance, created in a post-registration pass and put into the instance's container.
//
// At load the registrar lists get, in this order, the registration and post-registration steps
// of PlayerActionTracker, NetworkGameSystem, AvatarAssembler and the global functions
// (global_natives.h).
#include <string>
#include <vector>

#include "platform/engine/memory.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "plugin/core/base/native_handler.h"

namespace Vantorel {

// The avatar assembler's native name (its class is the avatar looks', which the frame features
// register).
inline constexpr const char* kAvatarAssemblerNativeName = "AvatarAssembler";

// Appends the registrar entries (the plug-in does it once, at load).
void AppendNativeRegistrars();

// A registration step: the class T's type object under T::kNativeName.
template <class T>
void RegisterNativeClass() {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    auto* type = Engine::NewTypeObject<Engine::NativeClass<T>>(std::string(T::kNativeName));
    types.RegisterType(type, types.NextAsyncTypeId());
}

std::vector<Natives::NativeMethod> PlayerActionTrackerMethods();
// The frame features' (FrameFeatures::AvatarAssemblerMethods).
std::vector<Natives::NativeMethod> AvatarAssemblerMethods();

// A post-registration step: creates the network game system of the current game instance. On
// another thread than the loader's, or without a game instance, it puts itself back onto the
// post-registration list for the next pass. An instance that has one keeps it.
void CreateNetworkGameSystem();

// GetNetworkGameSystem's handler: an argument the scripts may pass (the game instance) is read
// and ignored; the result is the current instance's system, or left untouched when there is none.
void GetNetworkGameSystemHandler(Engine::IScriptable* context, Engine::StackFrame* frame, void* result,
                                 Engine::IType* resultType);

}  // namespace Vantorel
