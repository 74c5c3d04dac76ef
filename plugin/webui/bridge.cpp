#include "plugin/webui/bridge.h"

namespace WebUI {

// The page bridge work fills these; until then there is no page to reach, nothing is queued
// and the page never has focus.
void Emit(const std::string&, const std::string&) {}

void EmitFromScript(const std::string&, const std::string&) {}

std::string PollCommand() { return {}; }

bool IsFocused() { return false; }

bool IsReady() { return false; }

void SetFocus(bool) {}

}  // namespace WebUI
