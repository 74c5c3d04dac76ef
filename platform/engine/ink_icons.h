#pragma once
// The game's item icons as ink images load them: "InkImageUtils.RequestSetImage" (controller,
// image, icon record name such as "UIIcon.jacket_01", callback method) asks for the record's
// icon; the load finishes at a later frame's start (BeginFrame), where a known icon sets the
// image's atlas and part, and the controller's method, when one was named, runs with an
// "iconAtlasCallbackData" ("loadResult" Success, or UnknownIconTweak for a record the game
// lacks; "targetWidget" the image). The image's native size is known to the layout from the
// frame after the load: "inkWidget.GetDesiredSize" answers it then, and 0, 0 for a widget that
// shows no loaded icon (or before the layout saw it). An image that ended is passed over.
// Game thread.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ink_widgets.h"

namespace Engine {

class TypeSystem;

struct IconFacts {
    std::string atlas;  // the atlas resource path
    std::string part;   // the part within it
    Vector2 nativeSize;
};

// Host side: the icon record exists from now on; ForgetIcons drops every record, every request
// still loading and every native size.
void DescribeIcon(std::string_view record, const IconFacts& facts);
void ForgetIcons();
// The icon records asked for since the last ForgetIcons, in order.
std::vector<std::string> RequestedIcons();

// Engine side: part of each frame's start (lays out what loaded before, then loads what was
// asked); the end of a game instance.
void LoadRequestedIcons();
void DropIconRequests();
void RegisterIconTypes(TypeSystem& types);

}  // namespace Engine
