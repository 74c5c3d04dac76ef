#pragma once
// The steps every game system of the stand-in engine takes: its class under the engine's name
// and the scripts' name, the game instance's static accessor ("GameInstance.GetXSystem"), one
// system per game instance, and finding the current instance's. T is the system's C++ class,
// whose GetNativeType answers SystemClass<T>(). Game thread.
#include "platform/engine/game_instance.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {

template <class T>
Class*& SystemClass() {
    static Class* type = nullptr;
    return type;
}

template <class T>
void GetSystemOfGame(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    if (result && game.instance) *static_cast<Handle<IScriptable>*>(result) = game.instance->GetSystem(SystemClass<T>());
}

// `resultType` is "handle:" and the engine's name, as the accessor's signature names it.
template <class T>
Class* RegisterGameSystem(TypeSystem& types, const char* engineName, const char* scriptName, const char* accessor,
                          const char* resultType) {
    Class* type = RegisterNativeClass<T>(types, engineName, types.GetClass("gameIGameSystem"));
    types.SetScriptToNative(scriptName, engineName);
    types.SetNativeToScript(engineName, scriptName);
    AddNativeFunction(FunctionKind::Static, types.GetClass("ScriptGameInstance"), accessor, &GetSystemOfGame<T>,
                      {"ScriptGameInstance"}, resultType);
    SystemClass<T>() = type;
    return type;
}

template <class T>
void AddGameSystem(GameInstance& instance) {
    Handle<IGameSystem> system(NewTypeObject<T>());
    system->gameInstance = &instance;
    instance.systemMap[SystemClass<T>()] = system;
    instance.systems.push_back(system);
}

// The current game instance's system; null without one.
template <class T>
T* CurrentSystem() {
    GameInstance* instance = CurrentGameInstance();
    return instance ? static_cast<T*>(instance->GetSystem(SystemClass<T>()).Get()) : nullptr;
}

}  // namespace Engine
