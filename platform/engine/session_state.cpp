/*
 * Session state lives in four small game systems, for audio, settings, save locks and the journal;
 * scripts change them through native handlers and the host reaches them through free functions.
 * Handlers registered on a system's own class cast their context to that system. The widget sound
 * and the config variables have another context, so they go through the current system, and
 * without one a write is dropped and a read gives a default. RegisterSessionStateTypes has to run
 * before scripts can ask for variables, and CreateSessionStateSystems gives a game instance its
 * systems.
 */
#include "platform/engine/session_state.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/engine/game_methods.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/name_pool.h"

namespace Engine {
namespace {

// Both the starting volume and the answer when there is no settings system, so GetValue and
// GetDefaultValue agree until someone sets another volume.
constexpr int32_t kVolumeDefault = 100;

// Both lists grow in call order and keep repeats. Nothing here empties them, so they last as long
// as the system does.
class AudioSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<AudioSystem>(); }
    std::vector<std::string> played;
    std::vector<std::string> tones;
};

class UserSettings final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<UserSettings>(); }
    // SetMasterVolume is the one writer and clamps, which keeps this within 0 to 100.
    int32_t masterVolume = kVolumeDefault;
    std::string resolution;  // empty: the setting is missing
};

class SaveLockSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<SaveLockSystem>(); }
    // Holds each name once, in the order of the first request; AddSaveLock keeps it so.
    std::vector<std::string> locks;
};

class JournalManager final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<JournalManager>(); }
    // A strong handle: the tracked entry stays alive while it is tracked, even when the scripts
    // drop theirs. Null means that nothing is tracked.
    Handle<IScriptable> tracked;
};

// Both are set by RegisterSessionStateTypes; a variable made before that would report a null
// native type.
Class* configVarClass = nullptr;
Class* listStringVarClass = nullptr;

// The integer variable the settings hold here, read and written through the current settings.
class ConfigVarInt final : public IScriptable {
public:
    Class* GetNativeType() override { return configVarClass; }
};

// The display's resolution, a choice of a list read as its text ("1920x1080").
class ConfigVarListString final : public IScriptable {
public:
    Class* GetNativeType() override { return listStringVarClass; }
};

// A name whose text was never added to the pool gives an empty string, and the default name gives
// "None"; the lists here then hold those texts.
std::string NameText(CName name) { return NamePool::Text(name); }

void Play(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    // The cast holds because "Play" is registered on the audio system's class, so the context is
    // that system.
    static_cast<AudioSystem*>(context)->played.push_back(NameText(event));
}

void NotifyGameTone(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName tone;
    frame->ReadArgument(&tone);
    frame->SkipEndOfArguments();
    static_cast<AudioSystem*>(context)->tones.push_back(NameText(tone));
}

// A widget's interface sound: the sound map's event of the widget kind, kept as "Kind.Event".
void PlayWidgetSound(IScriptable*, StackFrame* frame, void*, IType*) {
    CName widget;
    CName event;
    frame->ReadArgument(&widget);
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    // The context is the widget's controller, not the audio system, so the current system is
    // looked up. The names "Button" and "OnPress" are kept as "Button.OnPress" in the same list as
    // the sounds of Play.
    if (AudioSystem* system = CurrentSystem<AudioSystem>()) system->played.push_back(NameText(widget) + "." + NameText(event));
}

// Each call that finds its variable makes a new object without a value of its own, so variables
// from separate calls show the same setting.
void GetVar(IScriptable*, StackFrame* frame, void* result, IType*) {
    CName group;
    CName name;
    frame->ReadArgument(&group);
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    // The arguments are read before this return, so the frame ends past its marker even when the
    // answer is not wanted.
    if (!result) return;
    auto* answer = static_cast<Handle<IScriptable>*>(result);
    // Group and name must both match: "MasterVolume" asked of "/video/display" falls through, and
    // the result stays as the caller prepared it.
    if (NameText(group) == "/audio/volume" && NameText(name) == "MasterVolume") {
        *answer = Handle<IScriptable>(MakeHandle<ConfigVarInt>());
        return;
    }
    // The text is checked at the time of the call. A variable fetched earlier stays usable and
    // gives an empty text if the resolution is emptied later.
    if (NameText(group) == "/video/display" && NameText(name) == "Resolution" && !DisplayResolution().empty()) {
        *answer = Handle<IScriptable>(MakeHandle<ConfigVarListString>());
    }
}

void GetResolutionText(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<String*>(result) = DisplayResolution();
}

void GetValue(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = MasterVolume();
}

// Gives the constant whatever the current volume is, so a script can restore it with SetValue.
void GetDefaultValue(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = kVolumeDefault;
}

void SetValue(IScriptable*, StackFrame* frame, void*, IType*) {
    int32_t value = 0;
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    // The shared setter clamps, so a script's 250 is stored as 100 and its -5 as 0.
    SetMasterVolume(value);
}

void AddSaveLock(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    auto& locks = static_cast<SaveLockSystem*>(context)->locks;
    std::string text = NameText(name);
    // Asking twice for the same name leaves one lock, so SaveLocks lists distinct names and not
    // the number of requests.
    if (std::find(locks.begin(), locks.end(), text) == locks.end()) locks.push_back(text);
}

void GetTrackedEntry(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // Copies the handle, so the caller keeps the entry alive even after UntrackEntry.
    if (result) *static_cast<Handle<IScriptable>*>(result) = static_cast<JournalManager*>(context)->tracked;
}

void TrackEntry(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> entry;
    frame->ReadArgument(&entry);
    frame->SkipEndOfArguments();
    // Replaces the entry tracked before, as there is room for one. A null entry has the same
    // effect as UntrackEntry.
    static_cast<JournalManager*>(context)->tracked = entry;
}

void UntrackEntry(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    static_cast<JournalManager*>(context)->tracked = {};
}

}  // namespace

std::vector<std::string> PlayedSoundEvents() {
    AudioSystem* system = CurrentSystem<AudioSystem>();
    // The list is a copy, so one taken earlier does not grow with later sounds; compare two copies
    // to see what was added between.
    return system ? system->played : std::vector<std::string>{};
}

std::vector<std::string> GameTones() {
    AudioSystem* system = CurrentSystem<AudioSystem>();
    return system ? system->tones : std::vector<std::string>{};
}

int32_t MasterVolume() {
    UserSettings* settings = CurrentSystem<UserSettings>();
    return settings ? settings->masterVolume : kVolumeDefault;
}

void SetMasterVolume(int32_t volume) {
    // Without current settings the volume is dropped, and MasterVolume goes on answering 100.
    if (UserSettings* settings = CurrentSystem<UserSettings>()) settings->masterVolume = std::clamp(volume, 0, 100);
}

std::string DisplayResolution() {
    UserSettings* settings = CurrentSystem<UserSettings>();
    return settings ? settings->resolution : std::string();
}

void SetDisplayResolution(const std::string& resolution) {
    if (UserSettings* settings = CurrentSystem<UserSettings>()) settings->resolution = resolution;
}

std::vector<std::string> SaveLocks() {
    SaveLockSystem* system = CurrentSystem<SaveLockSystem>();
    return system ? system->locks : std::vector<std::string>{};
}

void ShowPlayerAfterSpawn(IScriptable* player) {
    Class* event = TypeSystem::Get().GetClass("EndGracePeriodAfterSpawn");
    if (!player || !event) return;
    Handle<IScriptable> given(event->CreateInstance());
    // The argument points at the handle and not at the event itself, so `given` has to live until
    // the raise below returns.
    ScriptArgument argument{TypeSystem::Get().ResolveTypeName("handle:EndGracePeriodAfterSpawn"), &given};
    RaiseMethodByName(player, "OnMakePlayerVisibleAfterSpawn", {&argument, 1});
}

void RegisterSessionStateTypes(TypeSystem& types) {
    Class* audio = RegisterGameSystem<AudioSystem>(types, "gameAudioSystem", "AudioSystem", "GetAudioSystem", "handle:gameAudioSystem");
    AddNativeFunction(FunctionKind::Member, audio, "Play", &Play, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, audio, "NotifyGameTone", &NotifyGameTone, {"CName"}, "");
    // The owner is a class this function does not register, so it must be in the type system
    // already.
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkCustomController"), "PlaySound", &PlayWidgetSound,
                      {"CName", "CName"}, "");
    Class* settings = RegisterGameSystem<UserSettings>(types, "UserSettings", "UserSettings", "GetSettingsSystem", "handle:UserSettings");
    // Registered ahead of the two variable classes because they look it up as their parent. As
    // their shared base it also lets "GetVar" declare one return type for both kinds.
    types.RegisterType(NewTypeObject<AbstractClass>("ConfigVar", types.GetClass("IScriptable")), types.NextAsyncTypeId());
    configVarClass = RegisterNativeClass<ConfigVarInt>(types, "ConfigVarInt", types.GetClass("ConfigVar"));
    listStringVarClass = RegisterNativeClass<ConfigVarListString>(types, "ConfigVarListString", types.GetClass("ConfigVar"));
    AddNativeFunction(FunctionKind::Member, settings, "GetVar", &GetVar, {"CName", "CName"}, "handle:ConfigVar");
    // "GetValue" is added to each variable class and not to "ConfigVar", because one returns a
    // String and the other an Int32.
    AddNativeFunction(FunctionKind::Member, listStringVarClass, "GetValue", &GetResolutionText, {}, "String");
    AddNativeFunction(FunctionKind::Member, configVarClass, "GetValue", &GetValue, {}, "Int32");
    AddNativeFunction(FunctionKind::Member, configVarClass, "SetValue", &SetValue, {"Int32"}, "");
    AddNativeFunction(FunctionKind::Member, configVarClass, "GetDefaultValue", &GetDefaultValue, {}, "Int32");
    Class* locks = RegisterGameSystem<SaveLockSystem>(types, "gameSaveLockSystem", "SaveLockSystem", "GetSaveLockSystem",
                                                      "handle:gameSaveLockSystem");
    AddNativeFunction(FunctionKind::Member, locks, "AddSaveLock", &AddSaveLock, {"CName"}, "");
    // The entries are the scripts' classes over this.
    types.RegisterType(NewTypeObject<AbstractClass>("JournalEntry", types.GetClass("IScriptable")), types.NextAsyncTypeId());
    Class* journal = RegisterGameSystem<JournalManager>(types, "gameJournalManager", "JournalManager", "GetJournalManager",
                                                        "handle:gameJournalManager");
    AddNativeFunction(FunctionKind::Member, journal, "GetTrackedEntry", &GetTrackedEntry, {}, "handle:JournalEntry");
    AddNativeFunction(FunctionKind::Member, journal, "TrackEntry", &TrackEntry, {"handle:JournalEntry"}, "");
    AddNativeFunction(FunctionKind::Member, journal, "UntrackEntry", &UntrackEntry, {}, "");
}

// The systems start fresh with each call: no sounds, tones, locks or tracked entry, volume 100 and
// no resolution.
void CreateSessionStateSystems(GameInstance& instance) {
    AddGameSystem<AudioSystem>(instance);
    AddGameSystem<UserSettings>(instance);
    AddGameSystem<SaveLockSystem>(instance);
    AddGameSystem<JournalManager>(instance);
}

}  // namespace Engine
