/*
 * Lets scripts list the player's customization options and choose among each option's names. The
 * system object holds the real choices in three groups; scripts get option objects that are
 * copies, each remembering its group and place so that a change finds its way back. The host
 * converts a description into choices, stores them in the current system and reads them back with
 * the scripts' changes in them. The types must be registered before option objects are made, since
 * these take their classes from the pointers set there.
 */
#include "platform/engine/customization_system.h"

#include <cstddef>

#include "platform/engine/array_type.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/name_pool.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// Both are null until RegisterCustomizationSystemTypes fills them in. GetNativeType of the two
// object classes returns them, and ApplyChangeToOption checks its argument against optionClass.
Class* optionClass = nullptr;
Class* infoClass = nullptr;

class CustomizationInfo final : public IScriptable {
public:
    Class* GetNativeType() override { return infoClass; }
    CName name;
};

// A copy of one of the system's options, which it finds again by its group and place.
class CustomizationOptionObject final : public IScriptable {
public:
    Class* GetNativeType() override { return optionClass; }
    // The fields from here to bodyPart are script properties, reached by their offset, so their
    // C++ types must fit the type names given at registration. The choice, group and place below
    // are seen by native code only.
    Handle<IScriptable> info;
    bool editable = false;
    bool isActive = false;
    int32_t bodyPart = 0;
    CustomizationChoice choice;
    // Indexes into the system's options: the group is 0 to 2, the place a position in that group's
    // list. They name a position, not an identity, so after the system's options are replaced they
    // point at whatever stands there then.
    size_t group = 0;
    size_t place = 0;
};

class CustomizationSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<CustomizationSystem>(); }
    PlayerCustomization customization;
    // Kept outside the customization, so storing a new one doesn't reset the count.
    int32_t cancelledUpdates = 0;
};

// The casts here are unchecked: they rely on the handlers being registered as members of the
// matching class.
CustomizationSystem* SystemOf(IScriptable* context) { return static_cast<CustomizationSystem*>(context); }
const CustomizationChoice& ChoiceOf(IScriptable* context) { return static_cast<CustomizationOptionObject*>(context)->choice; }

// Writes as many bytes as T has, so the type of the value passed must fit the result type the
// function is registered with, such as int32_t for "Int32". With a null result nothing is written.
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

// Builds a detached copy: the getters answer from the object's own choice, so later changes in the
// system don't show in objects already handed out. Editable, active and body part are copied a
// second time because properties need them as direct members.
Handle<IScriptable> MakeOption(const CustomizationChoice& choice, size_t group, size_t place) {
    Handle<CustomizationOptionObject> option = MakeHandle<CustomizationOptionObject>();
    option->choice = choice;
    option->group = group;
    option->place = place;
    option->editable = choice.editable;
    option->isActive = choice.active;
    option->bodyPart = choice.bodyPart;
    // Without info the handle stays empty, which is how scripts can tell the two cases apart.
    if (choice.info) {
        Handle<CustomizationInfo> info = MakeHandle<CustomizationInfo>();
        info->name = NamePool::Add(choice.name);
        option->info = Handle<IScriptable>(info.Get());
    }
    return Handle<IScriptable>(option.Get());
}

// Appends the group's options to the script array.
void ListGroup(CustomizationSystem* system, size_t group, void* list) {
    // Resolved once, at the first call, so the array type must be resolvable by then.
    static auto* type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:gameuiCharacterCustomizationOption"));
    const std::vector<CustomizationChoice>& choices = system->customization.options[group];
    for (size_t place = 0; place < choices.size(); ++place) {
        Handle<IScriptable> item = MakeOption(choices[place], group, place);
        // Inserting at the current length appends. GetUnitedOptions relies on this to put several
        // groups into one list.
        type->Insert(list, ArrayType::Length(list), &item);
    }
}

ArrayType* OptionList() {
    static auto* type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:gameuiCharacterCustomizationOption"));
    return type;
}

void GetOptions(IScriptable* context, StackFrame* frame, void* result, IType*) {
    int32_t group = 0;
    frame->ReadArgument(&group);
    frame->SkipEndOfArguments();
    if (!result) return;
    // The result may hold elements already, so it is emptied first. A group outside 0 to 2 then
    // gives an empty list.
    OptionList()->Resize(result, 0);
    if (group >= 0 && group <= 2) ListGroup(SystemOf(context), static_cast<size_t>(group), result);
}

// Takes one flag per group and joins the chosen ones in group order: true, false, true lists group
// 0 and then group 2.
void GetUnitedOptions(IScriptable* context, StackFrame* frame, void* result, IType*) {
    bool wanted[3] = {};
    for (bool& group : wanted) frame->ReadArgument(&group);
    frame->SkipEndOfArguments();
    if (!result) return;
    OptionList()->Resize(result, 0);
    for (size_t group = 0; group < 3; ++group) {
        if (wanted[group]) ListGroup(SystemOf(context), group, result);
    }
}

// Chooses another of the option's names, in the system and in the option given.
void ApplyChangeToOption(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> given;
    uint32_t index = 0;
    frame->ReadArgument(&given);
    frame->ReadArgument(&index);
    frame->SkipEndOfArguments();
    // The object comes from the script, so it is checked before the cast. All arguments have been
    // read by now, which leaves the frame in order on an early return.
    if (!given || !given->GetType()->IsA(optionClass)) return;
    auto* option = static_cast<CustomizationOptionObject*>(given.Get());
    std::vector<CustomizationChoice>& choices = SystemOf(context)->customization.options[option->group];
    // The system's list may have been replaced by a shorter one since the option was handed out,
    // hence the check of the place. With three names the index may be 0 to 2; an option without
    // names accepts none. A refused change leaves both copies as they were.
    if (option->place >= choices.size() || index >= choices[option->place].names.size()) return;
    // Both copies change, so the host and GetCurrentIndex on this object agree. Other objects made
    // earlier for the same option keep their old index.
    choices[option->place].current = static_cast<int32_t>(index);
    option->choice.current = static_cast<int32_t>(index);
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
        // Keeps the order of the choice's names, so a position in this array is the index
        // ApplyChangeToOption takes.
        names->Insert(result, index++, &pooled);
    }
}

void AddGetter(Class* owner, const char* name, NativeHandler handler, const char* result) {
    AddNativeFunction(FunctionKind::Member, owner, name, handler, {}, result);
}

void CancelFinalizedStateUpdate(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    // The call is only counted, for the host to read; the customization isn't touched.
    ++SystemOf(context)->cancelledUpdates;
}

}  // namespace

int32_t FinalizedStateUpdatesCancelled() {
    auto* system = CurrentSystem<CustomizationSystem>();
    return system ? system->cancelledUpdates : 0;
}

// Replaces the state, the sex and all three groups at once, including choices made by scripts.
// Without a current system the call does nothing.
void SetPlayerCustomization(const PlayerCustomization& customization) {
    if (auto* system = CurrentSystem<CustomizationSystem>()) system->customization = customization;
}

PlayerCustomization CustomizationOf(const CustomizationDescription& description) {
    PlayerCustomization customization{MakeCustomizationState(description), description.male, {}};
    for (size_t group = 0; group < 3; ++group) {
        for (const CustomizationOption& option : description.groups[group]) {
            // An option without appearances counts as a morph. The names are the appearances
            // followed by the morph targets, and the option's index is taken over as the current
            // one: with two appearances and no morphs, morph is false and indexes 0 and 1 are
            // valid.
            CustomizationChoice choice{.name = option.name, .morph = option.appearances.empty(), .resource = 0, .names = {},
                                       .current = option.index, .info = option.info, .editable = option.editable,
                                       .active = option.active, .bodyPart = option.bodyPart};
            // Only the appearance is kept, not its key; likewise the next loop keeps a morph's
            // target and drops its region.
            for (const auto& [key, appearance] : option.appearances) choice.names.push_back(appearance);
            for (const auto& [target, region] : option.morphs) choice.names.push_back(target);
            // Appended even when it has no names, so places match the positions in the
            // description's group.
            customization.options[group].push_back(std::move(choice));
        }
    }
    return customization;
}

// Returns a copy that includes the indexes scripts have applied; three empty groups without a
// current system.
std::array<std::vector<CustomizationChoice>, 3> PlayerCustomizationChoices() {
    auto* system = CurrentSystem<CustomizationSystem>();
    return system ? system->customization.options : std::array<std::vector<CustomizationChoice>, 3>{};
}

void RegisterCustomizationSystemTypes(TypeSystem& types) {
    // Order matters to the names used below: the info class and the body part enum are registered
    // before the option's properties refer to them, and the option class before the system's
    // functions do.
    infoClass = RegisterNativeClass<CustomizationInfo>(types, "gameuiCharacterCustomizationInfo", types.GetClass("IScriptable"));
    infoClass->AddProperty("CName", "name", offsetof(CustomizationInfo, name));
    types.RegisterType(NewTypeObject<EnumType>("gameuiCharacterCustomizationBodyPart", uint8_t{4}), types.NextAsyncTypeId());
    optionClass = RegisterNativeClass<CustomizationOptionObject>(types, "gameuiCharacterCustomizationOption", types.GetClass("IScriptable"));
    optionClass->AddProperty("handle:gameuiCharacterCustomizationInfo", "info", offsetof(CustomizationOptionObject, info));
    optionClass->AddProperty("Bool", "editable", offsetof(CustomizationOptionObject, editable));
    optionClass->AddProperty("Bool", "isActive", offsetof(CustomizationOptionObject, isActive));
    optionClass->AddProperty("gameuiCharacterCustomizationBodyPart", "bodyPart", offsetof(CustomizationOptionObject, bodyPart));
    // Maps the names both ways, so the script class name leads to the native class and back.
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
    AddNativeFunction(FunctionKind::Member, system, "GetUnitedOptions", &GetUnitedOptions, {"Bool", "Bool", "Bool"},
                      "array:handle:gameuiCharacterCustomizationOption");
    AddNativeFunction(FunctionKind::Member, system, "ApplyChangeToOption", &ApplyChangeToOption,
                      {"handle:gameuiCharacterCustomizationOption", "Uint32"}, "");
    AddNativeFunction(FunctionKind::Member, system, "CancelFinalizedStateUpdate", &CancelFinalizedStateUpdate, {}, "");
}

void CreateCustomizationSystem(GameInstance& instance) { AddGameSystem<CustomizationSystem>(instance); }

}  // namespace Engine
