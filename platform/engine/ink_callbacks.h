#pragma once
// Callbacks on ink widgets: the scripts register a target's method under an event name on a
// widget ("inkWidget.RegisterToCallback"; a controller's go to its root widget) and drop it
// again ("UnregisterFromCallback"). A click on a widget raises its "OnRelease" callbacks with a
// pointer event ("inkPointerEvent") of the action "click", a button pressed down on it its
// "OnPress" callbacks with the same; the pointer coming onto it or leaving
// it, its "OnHoverOver" or "OnHoverOut" callbacks with one of the action "hover". Each event
// carries the pointer's position in screen pixels ("GetScreenSpacePosition"; 0, 0 for the
// host's clicks, presses and hovers that name no position). The popups
// hand their UI actions over in pointer events too (ink_popups.h). A target that ended is passed over; a game instance that
// ends drops every registration. Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"

namespace Engine {

class TypeSystem;

// A pointer event of that action (a name the scripts can read back).
Handle<IScriptable> MakePointerEvent(const char* action);
// A click on the widget: its "OnRelease" callbacks run.
void Click(InkWidget& widget);
// The mouse button goes down on the widget: its "OnPress" callbacks run.
void Press(InkWidget& widget);
// The pointer comes onto the widget ("OnHoverOver" callbacks run) or leaves it ("OnHoverOut").
void Hover(InkWidget& widget, bool over);

// The pointer at that position in screen pixels raises the widget's callbacks of the event
// ("OnPress", "OnRelease", "OnRelative" for a move) with a pointer event of the action ("click"
// for the left button, "mouse_right" for the right one, "mouse_move" for a move).
void RaisePointer(InkWidget& widget, const char* eventName, const char* action, Vector2 screen);

// Engine side.
void DropWidgetCallbacks();
void RegisterInkCallbackTypes(TypeSystem& types);

}  // namespace Engine
