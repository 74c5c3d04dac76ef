#pragma once
// What a widget shows beyond its place and colour, as the game's HUD controllers set it: its
// share of a panel's room ("SetSizeCoefficient"), whether it takes the size of its content
// ("SetFitToContent"), its alignment in a panel ("SetHAlign"), its style state ("SetState", a name such as
// "Default"), and its named effects switched on or off ("SetEffectEnabled" with the effect's kind
// and name; "GetEffectEnabled" answers whether one is on; every effect starts off). Nothing is
// drawn. Game thread.

namespace Engine {

class TypeSystem;

// Engine side: after the widget classes (RegisterInkTypes).
void RegisterInkWidgetLooks(TypeSystem& types);

}  // namespace Engine
