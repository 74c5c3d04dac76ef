#pragma once
// The HUD's entries ("crosshair", "input_hint", ...) as the UI system shows them: each follows the
// gameplay tier (TierVisibility, 2) until a script forces it shown (ForceShow, 1) or hidden
// (ForceHide, 0) with "UISystem.SetHudEntryForcedVisibility"; a value outside the enumeration
// changes nothing. A game instance that ends forgets every forced entry. Game thread.
#include <cstdint>

#include "platform/engine/cname.h"

namespace Engine {

class TypeSystem;

inline constexpr int32_t kHudEntryForceHide = 0;
inline constexpr int32_t kHudEntryForceShow = 1;
inline constexpr int32_t kHudEntryTierVisibility = 2;

// Host side: the entry's visibility now ("worlduiEntryVisibility").
int32_t HudEntryVisibility(CName entry);

// Engine side: the end of a game instance.
void DropHudEntries();
// After RegisterPopupTypes, which registers the UI system.
void RegisterHudEntryTypes(TypeSystem& types);

}  // namespace Engine
