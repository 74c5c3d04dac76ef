#include "platform/engine/customization_system.h"

#include "platform/engine/array_type.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/name_pool.h"

namespace Engine {
namespace {

Class* optionClass = nullptr;

class CustomizationOptionObject final : public IScriptable {
public:
    Class* GetNativeType() override { return optionClass; }
    CustomizationChoice choice;
};

class CustomizationSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<CustomizationSystem>(); }
    PlayerCustomization customization;
};

CustomizationSystem* SystemOf(IScriptable* context) { return static_cast<CustomizationSystem*>(context); }
const CustomizationChoice& ChoiceOf(IScriptable* context) { return static_cast<CustomizationOptionObject*>(context)->choice; }

template <class T>
void Give(void* result, const T& value) {
    if (result) *static_cast<T*>(result) = value;
}

void GetState(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, SystemOf(context)->customization.state);
}

void IsMale(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, SystemOf(context)->customization.male);
}

void GetOptions(IScriptable* context, StackFrame* frame, void* result, IType*) {
    int32_t group = 0;
    frame->ReadArgument(&group);
    frame->SkipEndOfArguments();
    if (!result) return;
    static auto* list = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:gameuiCharacterCustomizationOption"));
    list->Resize(result, 0);
    if (group < 0 || group > 2) return;
    uint32_t index = 0;
    for (const CustomizationChoice& choice : SystemOf(context)->customization.options[static_cast<size_t>(group)]) {
        Handle<CustomizationOptionObject> option = MakeHandle<CustomizationOptionObject>();
        option->choice = choice;
        Handle<IScriptable> item(option.Get());
        list->Insert(result, index++, &item);
    }
}

void GetName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, NamePool::Add(ChoiceOf(context).name));
}

void IsMorph(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, ChoiceOf(context).morph);
}

void GetResourceHash(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, ChoiceOf(context).resource);
}

void GetCurrentIndex(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, ChoiceOf(context).current);
}

void GetNames(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (!result) return;
    static auto* names = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:CName"));
    names->Resize(result, 0);
    uint32_t index = 0;
    for (const std::string& name : ChoiceOf(context).names) {
        CName pooled = NamePool::Add(name);
        names->Insert(result, index++, &pooled);
    }
}

void AddGetter(Class* owner, const char* name, NativeHandler handler, const char* result) {
    AddNativeFunction(FunctionKind::Member, owner, name, handler, {}, result);
}

}  // namespace

void SetPlayerCustomization(const PlayerCustomization& customization) {
    if (auto* system = CurrentSystem<CustomizationSystem>()) system->customization = customization;
}

void RegisterCustomizationSystemTypes(TypeSystem& types) {
    optionClass = RegisterNativeClass<CustomizationOptionObject>(types, "gameuiCharacterCustomizationOption", types.GetClass("IScriptable"));
    types.SetScriptToNative("CharacterCustomizationOption", "gameuiCharacterCustomizationOption");
    types.SetNativeToScript("gameuiCharacterCustomizationOption", "CharacterCustomizationOption");
    AddGetter(optionClass, "GetName", &GetName, "CName");
    AddGetter(optionClass, "IsMorph", &IsMorph, "Bool");
    AddGetter(optionClass, "GetResourceHash", &GetResourceHash, "Uint64");
    AddGetter(optionClass, "GetCurrentIndex", &GetCurrentIndex, "Int32");
    AddGetter(optionClass, "GetNames", &GetNames, "array:CName");
    Class* system = RegisterGameSystem<CustomizationSystem>(types, "gameuiCharacterCustomizationSystem", "CharacterCustomizationSystem",
                                                            "GetCharacterCustomizationSystem", "handle:gameuiCharacterCustomizationSystem");
    AddGetter(system, "GetState", &GetState, "handle:IScriptable");
    AddGetter(system, "IsMale", &IsMale, "Bool");
    AddNativeFunction(FunctionKind::Member, system, "GetOptions", &GetOptions, {"Int32"}, "array:handle:gameuiCharacterCustomizationOption");
}

void CreateCustomizationSystem(GameInstance& instance) { AddGameSystem<CustomizationSystem>(instance); }

}  // namespace Engine
