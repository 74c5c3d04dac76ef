#pragma once
// The HUD's on-screen message as the scripts raise it: a "SimpleScreenMessage" made a variant
// ("ToVariant") and written with "SetVariant" to the field "OnscreenMessage" of the game's one
// blackboard of the notifications definition (blackboard_definitions.h). The stand-in HUD
// logs each message it would show on the scripts' log, channel "HUD": when the write forces the
// update or the message differs from the one before. Game thread.
#include <optional>

#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

struct SimpleScreenMessage {
    bool isShown = false;
    float duration = 0;
    String message;
    bool operator==(const SimpleScreenMessage&) const = default;
};

// Host side: the message the notifications blackboard holds now; none without one.
std::optional<SimpleScreenMessage> OnscreenMessage();

// After the blackboard definitions.
void RegisterNotificationTypes(TypeSystem& types);

}  // namespace Engine
