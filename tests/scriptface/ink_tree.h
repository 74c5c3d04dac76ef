#pragma once
// The ink widgets the scripts built, searched by name and read as texts.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ink_widgets.h"

namespace ScriptFace {

// The widget of that name at or under `widget`, in tree order; with `visibleOnly` only where it
// and every widget above it are visible. Null when none.
Engine::InkWidget* FindWidget(Engine::InkWidget* widget, const std::string& name, bool visibleOnly);
// The texts of the visible text widgets at or under `widget`, in tree order, less those `skip`
// names.
std::vector<std::string> VisibleTexts(const Engine::InkWidget* widget,
                                      const std::function<bool(const Engine::InkText&)>& skip = nullptr);

}  // namespace ScriptFace
