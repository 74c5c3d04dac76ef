#pragma once
// Codeware's ink layers: "GameInstance.GetInkSystem" answers the game's ink system, whose
// "GetLayer" answers the HUD layer ("inkHUDLayer"; no other layer here) as an "inkLayerProxy";
// its "GetVirtualWindow" is the layer's canvas over the whole 3840x2160 screen, one per game
// instance, where the scripts add widgets above the HUD. "inkCompoundWidget.RemoveChild" takes a
// child out of its parent. Nothing is drawn. Game thread.
#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side: the HUD layer's canvas of the current game instance; empty without one.
Handle<InkCompoundWidget> HudLayerWindow();

void RegisterInkLayerTypes(TypeSystem& types);
void CreateInkSystem(GameInstance& instance);

}  // namespace Engine
