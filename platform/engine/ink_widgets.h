#pragma once
// The game's ink interface as the scripts build it: a tree of widgets ("inkWidget"; compound
// ones, "inkCanvas", "inkVerticalPanel" and "inkHorizontalPanel", hold children in order;
// "inkText" with its letter case and wrapping width, "inkRectangle" and "inkImage" with its atlas part and
// nine-slice grid), each with its name, tint, opacity, anchor, anchor point, margin, size,
// translation, scale with its pivot, visibility and interactive flag, read back by the getters. "Reparent" moves a
// widget to the end of a new parent's children. Codeware's "SimpleButton" and "HubTextInput"
// ("inkCustomController", made by their static "Create") are a canvas of their own with a text
// label: the button's label is its text, the input's its default text; the width is the
// canvas's, and the controller's name and parent are its canvas's. A button can be disabled and
// an input holds the text typed into it. Nothing is drawn. Game thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

struct HDRColor {
    float Red = 1, Green = 1, Blue = 1, Alpha = 1;
};

struct InkMargin {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct Vector2 {
    float X = 0, Y = 0;
};

class InkCompoundWidget;

class InkWidget : public IScriptable {
public:
    Class* GetNativeType() override;
    // The widget as a child of `parent` (none: out of any tree).
    void Reparent(InkCompoundWidget* parent);

    CName name;
    HDRColor tint;
    float opacity = 1;
    int32_t anchor = 0;  // "inkEAnchor": 0 top left ... 15 fill
    Vector2 anchorPoint;
    InkMargin margin;
    Vector2 size;
    Vector2 translation;
    Vector2 scale{1, 1};
    // The point that scaling keeps in place, as fractions of the size; the centre by default.
    Vector2 renderTransformPivot{0.5f, 0.5f};
    bool visible = true;
    bool interactive = false;
    WeakHandle<InkWidget> parent;
    // The looks of ink_widget_looks.h.
    float sizeCoefficient = 1;
    bool fitToContent = false;
    int32_t horizontalAlign = 0;  // "inkEHorizontalAlign": 0 fill, 1 left, 2 centre, 3 right
    CName state;
    std::vector<CName> enabledEffects;
};

class InkCompoundWidget : public InkWidget {
public:
    Class* GetNativeType() override;
    std::vector<Handle<InkWidget>> children;
};

class InkText final : public InkWidget {
public:
    Class* GetNativeType() override;
    String text;
    String fontFamily;
    CName fontStyle;
    int32_t fontSize = 0;
    int32_t horizontalAlignment = 0;
    int32_t verticalAlignment = 0;
    int32_t letterCase = 0;  // "textLetterCase": 0 as written, 1 upper, 2 lower; the text keeps its case
    float wrappingWidth = 0;  // "SetWrapping": lines wrap at this width; 0 does not wrap
};

class InkImage final : public InkWidget {
public:
    Class* GetNativeType() override;
    ResRef atlas{0};
    CName texturePart;
    bool nineSliceScale = false;
    InkMargin nineSliceGrid;
};

// Codeware's controller of a widget tree of its own.
class InkController : public IScriptable {
public:
    Class* GetNativeType() override;
    Handle<InkCompoundWidget> root;
    Handle<InkText> label;
    int32_t maxLength = 0;  // an input's
    String typed;           // an input's text as typed (its default text shows while it is empty)
    bool disabled = false;  // a button's
};

void RegisterInkTypes(TypeSystem& types);

}  // namespace Engine
