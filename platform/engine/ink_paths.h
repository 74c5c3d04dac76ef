#pragma once
// A widget found by its path of names: "inkCompoundWidget.GetWidgetByPathName" takes names
// joined with "/" ("MiniMapContainer/maskedContainer") and walks the direct children, taking the
// first child of each name; the scripts' "GetWidget" (a name path) answers the same. A missing
// step answers none. Game thread.
#include <string_view>

#include "platform/engine/ink_widgets.h"

namespace Engine {

// The widget at the path under `from`; null when a step is missing or passes a widget without
// children.
InkWidget* WidgetAtPath(InkWidget* from, std::string_view path);

// Engine side: after the widget classes (RegisterInkTypes).
void RegisterInkPathFunctions(TypeSystem& types);

}  // namespace Engine
