#pragma once
// The game's "inkMask": a widget that cuts what its container shows to the shape of an atlas
// part ("SetAtlasResource", "SetTexturePart", read back by the getters). Nothing is drawn.
// Game thread.
#include "platform/engine/ink_widgets.h"

namespace Engine {

class InkMask final : public InkWidget {
public:
    Class* GetNativeType() override;
    ResRef atlas{0};
    CName texturePart;
};

// Engine side: after the widget classes (RegisterInkTypes).
void RegisterInkMaskTypes(TypeSystem& types);

}  // namespace Engine
