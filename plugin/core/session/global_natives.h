#pragma once
// The 24 global script functions ("VantorelMP_", "VantorelLua_", "VantorelUI_",
// "VantorelShot_" and "VantorelVoice_"), static natives outside any module. Most forward to the
// script host, the web interface, screenshots and voice; some act only while the plug-in is
// active.
#include <cstdint>
#include <vector>

#include "plugin/core/base/native_handler.h"

namespace Vantorel {

// In registration order.
std::vector<Natives::NativeMethod> GlobalFunctions();

// The post-registration step: registers each global function (flags 3, native and static).
void RegisterGlobalNatives();
// The registration step paired with it.
void NoOp();

// Seconds since midnight at UTC+3 for a time in whole seconds since 1970 (UTC); no daylight
// saving.
int32_t MoscowDaySeconds(int64_t utcSeconds);

}  // namespace Vantorel
