#pragma once
// The game's ink controllers as the scripts meet them: "inkGameController" (a screen) and
// "inkLogicController" (a part of one), each over the root of its widget tree, which
// "GetRootWidget" and "GetRootCompoundWidget" answer. The game's concrete controllers are
// script classes over these (script_api/screens.reds): an instance of one is made by its class's
// name and handed its tree here. Also "inkVideo" (a video widget that plays until stopped) and
// "inkCompoundWidget.ReorderChild". Game thread.
#include <string_view>

#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"

namespace Engine {

class InkScreenController : public IScriptable {
public:
    Class* GetNativeType() override;
    Handle<InkCompoundWidget> root;
};

class InkVideo final : public InkWidget {
public:
    Class* GetNativeType() override;
    bool playing = true;
};

// A controller of the named class (a game or logic controller, or a script class over one) over
// `root`; null when no such class is loaded.
Handle<IScriptable> MakeInkController(std::string_view className, const Handle<InkCompoundWidget>& root);

// A widget of an engine ink class by its name ("inkCanvas", "inkText", ...), named `name` and
// added last to `parent` (when given).
Handle<InkWidget> MakeInkWidget(std::string_view className, const char* name, InkCompoundWidget* parent);

void RegisterInkControllerTypes(TypeSystem& types);

}  // namespace Engine
