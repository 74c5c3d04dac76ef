#pragma once
// The network game system's natives as the scripts see them (their registration is
// native_classes.h's), and the bodies of the natives that only the scripts call.
#include <vector>

#include "platform/engine/value_types.h"
#include "plugin/core/base/native_handler.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {

// The 48 methods in registration order.
std::vector<Natives::NativeMethod> NetworkGameSystemMethods();

// "Log": the text at info level as "[script] %s"; from another thread than the game thread,
// with the option thread_log on, as "[script] {t<thread id>} %s".
void LogFromScript(const Engine::String& text);

// "ParseHexTweakDBID": the text (an optional "0x", then hexadecimal digits as far as they go)
// as a record id; 0 when there are no digits or they do not fit 64 bits.
Engine::TweakDBID ParseHexTweakDBID(const Engine::String& hex);

}  // namespace Vantorel
