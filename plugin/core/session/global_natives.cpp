/*
 * Gives the scripts their global functions: the plug-in's state, Moscow time, Lua commands, the
 * web interface, screenshots and voice. GlobalFunctions describes each one as a name, a signature
 * and a handler, and RegisterGlobalNatives turns every description into an engine function. Small
 * wrappers stand between some entries and their modules, to add the check that multiplayer is
 * enabled or to supply the current time.
 */
#include "plugin/core/session/global_natives.h"

#include <chrono>

#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"
#include "plugin/core/base/command_line.h"
#include "plugin/packages/script_game.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/shots/shots.h"
#include "plugin/voice/voice.h"

namespace Vantorel {
namespace {

using Natives::Describe;
using Natives::Native;
using String = Engine::String;

// Native, because the body is a C++ handler; static, because there is no object to call it on.
constexpr uint32_t kGlobalFlags = Engine::kFunctionNative | Engine::kFunctionStatic;

int32_t CurrentMoscowDaySeconds() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return MoscowDaySeconds(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// When the plug-in is inactive the command is not run at all. False therefore means either that or
// a false result from RunCommand.
bool LuaCommand(const String& line) { return IsMultiplayerEnabled() && ScriptGame::RunCommand(line); }

// The voice setters act only while the plug-in is active; the getters always answer.
void SetPushToTalk(bool down) {
    // The Voice:: prefix matters: the bare name would find this wrapper and call it again without
    // end. The setters below follow the same pattern.
    if (IsMultiplayerEnabled()) Voice::SetPushToTalk(down);
}
void SetRadio(bool down) {
    if (IsMultiplayerEnabled()) Voice::SetRadio(down);
}
void TestTone(float seconds) {
    if (IsMultiplayerEnabled()) Voice::TestTone(seconds);
}
void SetLoopback(bool on) {
    if (IsMultiplayerEnabled()) Voice::SetLoopback(on);
}
void SetVoiceOption(const String& key, const String& value) {
    if (IsMultiplayerEnabled()) Voice::SetOption(key, value);
}
void SetMeter(bool on) {
    if (IsMultiplayerEnabled()) Voice::SetMeter(on);
}
void SetSelfTest(bool on) {
    if (IsMultiplayerEnabled()) Voice::SetSelfTest(on);
}

}  // namespace

// Seconds since midnight in Moscow, from 0 to 86399, for a Unix time. The offset is a fixed three
// hours with no summer time. For 22:00 UTC, 79200 + 10800 = 90000, and the remainder by 86400 is
// 3600, which is 01:00 the next day.
int32_t MoscowDaySeconds(int64_t utcSeconds) {
    constexpr int64_t kMoscowOffset = 3 * 3600;
    constexpr int64_t kDay = 86400;
    int64_t seconds = (utcSeconds + kMoscowOffset) % kDay;
    // In C++ the remainder of a negative number is negative or zero. An input of -10801 gives -1,
    // and adding a day makes it 86399.
    return static_cast<int32_t>(seconds < 0 ? seconds + kDay : seconds);
}

// Voice getters are bound directly, while the voice setters go through the wrappers above. The
// types must match the C++ parameters in number and order.
std::vector<Natives::NativeMethod> GlobalFunctions() {
    constexpr Engine::FunctionKind kGlobal = Engine::FunctionKind::Global;
    return {
        Describe<Native<&IsMultiplayerEnabled>>("VantorelMP_IsActive", kGlobal, {}, "Bool"),
        Describe<Native<&CurrentMoscowDaySeconds>>("VantorelMP_GetMoscowDaySeconds", kGlobal, {}, "Int32"),
        Describe<Native<&LuaCommand>>("VantorelLua_Command", kGlobal, {"String"}, "Bool"),
        Describe<Native<&WebUI::EmitFromScript>>("VantorelUI_Emit", kGlobal, {"String", "String"}, ""),
        Describe<Native<&WebUI::PollCommand>>("VantorelUI_Poll", kGlobal, {}, "String"),
        Describe<Native<&WebUI::IsFocused>>("VantorelUI_IsFocused", kGlobal, {}, "Bool"),
        Describe<Native<&WebUI::IsReady>>("VantorelUI_IsReady", kGlobal, {}, "Bool"),
        Describe<Native<&WebUI::SetFocus>>("VantorelUI_SetFocus", kGlobal, {"Bool"}, ""),
        Describe<Native<&Shots::RequestFromScript>>("VantorelShot_Request", kGlobal, {"String"}, ""),
        Describe<Native<&Shots::SeriesFromScript>>("VantorelShot_Series", kGlobal, {"Float", "String"}, ""),
        Describe<Native<&SetPushToTalk>>("VantorelVoice_SetPtt", kGlobal, {"Bool"}, ""),
        Describe<Native<&SetRadio>>("VantorelVoice_SetRadio", kGlobal, {"Bool"}, ""),
        Describe<Native<&Voice::IsTalking>>("VantorelVoice_IsTalking", kGlobal, {}, "Bool"),
        Describe<Native<&Voice::IsRadio>>("VantorelVoice_IsRadio", kGlobal, {}, "Bool"),
        Describe<Native<&Voice::Level>>("VantorelVoice_Level", kGlobal, {}, "Float"),
        Describe<Native<&Voice::Speakers>>("VantorelVoice_Speakers", kGlobal, {}, "String"),
        Describe<Native<&TestTone>>("VantorelVoice_TestTone", kGlobal, {"Float"}, ""),
        Describe<Native<&SetLoopback>>("VantorelVoice_SetLoopback", kGlobal, {"Bool"}, ""),
        Describe<Native<&Voice::Status>>("VantorelVoice_Status", kGlobal, {}, "String"),
        Describe<Native<&Voice::SettingsJson>>("VantorelVoice_SettingsJson", kGlobal, {}, "String"),
        Describe<Native<&SetVoiceOption>>("VantorelVoice_SetOption", kGlobal, {"String", "String"}, ""),
        Describe<Native<&SetMeter>>("VantorelVoice_SetMeter", kGlobal, {"Bool"}, ""),
        Describe<Native<&SetSelfTest>>("VantorelVoice_SetTest", kGlobal, {"Bool"}, ""),
        Describe<Native<&Voice::MicLevel>>("VantorelVoice_MicLevel", kGlobal, {}, "Float"),
    };
}

void RegisterGlobalNatives() {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    for (const Natives::NativeMethod& method : GlobalFunctions()) {
        // The null argument stands where a class would go, as a global function has none. One name
        // serves as both the full and the short name.
        Engine::Function* function =
            types.CreateFunction(Engine::FunctionKind::Global, nullptr, method.name, method.name, method.handler, 0);
        function->flags = kGlobalFlags;
        // Each parameter gets the same name, "arg", so only type and position tell them apart.
        for (const char* type : method.parameterTypes) function->AddParam(type, "arg");
        if (*method.resultType) function->SetReturnType(method.resultType);
        // Comes last, so the type system receives the function with its flags and signature
        // complete.
        types.RegisterFunction(function);
    }
}

void NoOp() {}

}  // namespace Vantorel
