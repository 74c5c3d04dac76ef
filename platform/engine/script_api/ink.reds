// The game's ink interface as far as the scripts build it: widgets in a tree, with colours,
// fonts, anchors, margins, sizes and transforms, animated on the engine's clock; and the Codeware
// UI library's button and text input.

public native struct HDRColor {
  native let Red: Float;
  native let Green: Float;
  native let Blue: Float;
  native let Alpha: Float;
}

public native struct inkMargin {
  native let left: Float;
  native let top: Float;
  native let right: Float;
  native let bottom: Float;
}

public native struct Vector2 {
  native let X: Float;
  native let Y: Float;
}

enum inkEAnchor {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  CenterLeft = 3,
  Centered = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
  TopFillHorizontaly = 9,
  CenterFillHorizontaly = 10,
  BottomFillHorizontaly = 11,
  LeftFillVerticaly = 12,
  CenterFillVerticaly = 13,
  RightFillVerticaly = 14,
  Fill = 15,
}

enum textHorizontalAlignment {
  Left = 0,
  Center = 1,
  Right = 2,
}

enum textVerticalAlignment {
  Top = 0,
  Center = 1,
  Bottom = 2,
}

enum textLetterCase {
  OriginalCase = 0,
  UpperCase = 1,
  LowerCase = 2,
}

enum inkEHorizontalAlign {
  Fill = 0,
  Left = 1,
  Center = 2,
  Right = 3,
}

enum inkEffectType {
  ScanlineWipe = 0,
  LinearWipe = 1,
  RadialWipe = 2,
  Glitch = 3,
}

enum inkBrushMirrorType {
  NoMirror = 0,
}

public native class inkWidget extends IScriptable {
  public final native func GetName() -> CName;
  public final native func SetName(widgetName: CName);
  public final native func SetTintColor(color: HDRColor);
  public final native func GetTintColor() -> HDRColor;
  public final native func SetOpacity(opacity: Float);
  public final native func GetOpacity() -> Float;
  public final native func SetAnchor(anchor: inkEAnchor);
  public final native func GetAnchor() -> inkEAnchor;
  public final native func SetAnchorPoint(anchorPoint: Vector2);
  public final native func GetAnchorPoint() -> Vector2;
  public final native func SetMargin(margin: inkMargin);
  public final native func GetMargin() -> inkMargin;
  public final native func SetSize(size: Vector2);
  public final native func GetSize() -> Vector2;
  public final native func SetTranslation(translationVector: Vector2);
  public final native func GetTranslation() -> Vector2;
  public final native func SetScale(scale: Vector2);
  public final native func GetScale() -> Vector2;
  // The point that the scale keeps in place, as fractions of the size ((0.5, 0.5) the centre).
  public final native func SetRenderTransformPivot(pivot: Vector2);
  public final native func GetRenderTransformPivot() -> Vector2;
  public final native func SetVisible(visible: Bool);
  public final native func IsVisible() -> Bool;
  public final native func SetInteractive(value: Bool);
  public final native func IsInteractive() -> Bool;
  public final native func PlayAnimation(animationDefinition: ref<inkAnimDef>) -> ref<inkAnimProxy>;
  public final native func PlayAnimationWithOptions(animationDefinition: ref<inkAnimDef>, playbackOptions: inkAnimOptions) -> ref<inkAnimProxy>;
  public final native func Reparent(parent: ref<inkCompoundWidget>);
  public final native func GetParentWidget() -> ref<inkCompoundWidget>;
  // The widget's share of its panel's room; 1 until set.
  public final native func SetSizeCoefficient(value: Float);
  public final native func GetSizeCoefficient() -> Float;
  // Whether the widget takes the size of its content.
  public final native func SetFitToContent(value: Bool);
  public final native func GetFitToContent() -> Bool;
  // The alignment across a panel; Fill until set.
  public final native func SetHAlign(align: inkEHorizontalAlign);
  public final native func GetHAlign() -> inkEHorizontalAlign;
  // The style state, such as n"Default".
  public final native func SetState(state: CName);
  public final native func GetState() -> CName;
  // A named effect of the widget, off until switched on.
  public final native func SetEffectEnabled(effectType: inkEffectType, effectName: CName, enabled: Bool);
  public final native func GetEffectEnabled(effectType: inkEffectType, effectName: CName) -> Bool;
}

public native class inkCompoundWidget extends inkWidget {
  public final native func GetNumChildren() -> Int32;
  public final native func GetWidgetByIndex(index: Int32) -> ref<inkWidget>;
  // Moves a child to the index in the drawing order (0 is drawn first).
  public final native func ReorderChild(widget: ref<inkWidget>, index: Int32);
  // The widget at a path of child names joined with "/" ("MiniMapContainer/maskedContainer");
  // none when a step is missing.
  public final native func GetWidgetByPathName(widgetNamePath: CName) -> wref<inkWidget>;
  public final func GetWidget(path: CName) -> wref<inkWidget> {
    return this.GetWidgetByPathName(path);
  }
}

public native class inkCanvas extends inkCompoundWidget {}

public native class inkVerticalPanel extends inkCompoundWidget {}

public native class inkHorizontalPanel extends inkCompoundWidget {}

public native class inkText extends inkWidget {
  public final native func SetText(text: String);
  public final native func GetText() -> String;
  public final native func SetFontFamily(path: String);
  public final native func GetFontFamily() -> String;
  public final native func SetFontStyle(style: CName);
  public final native func GetFontStyle() -> CName;
  public final native func SetFontSize(size: Int32);
  public final native func GetFontSize() -> Int32;
  public final native func SetHorizontalAlignment(alignment: textHorizontalAlignment);
  public final native func GetHorizontalAlignment() -> textHorizontalAlignment;
  public final native func SetVerticalAlignment(alignment: textVerticalAlignment);
  public final native func GetVerticalAlignment() -> textVerticalAlignment;
  public final native func SetLetterCase(letterCase: textLetterCase);
  public final native func GetLetterCase() -> textLetterCase;
  public final native func SetWrapping(enable: Bool, wrappingWidth: Float);
  public final native func GetWrappingWidth() -> Float;
}

public native class inkRectangle extends inkWidget {}

public native class inkImage extends inkWidget {
  public final native func SetAtlasResource(atlas: ResRef);
  public final native func GetAtlasResource() -> ResRef;
  public final native func SetTexturePart(part: CName);
  public final native func GetTexturePart() -> CName;
  public final native func SetNineSliceScale(on: Bool);
  public final native func GetNineSliceScale() -> Bool;
  public final native func SetNineSliceGrid(grid: inkMargin);
  public final native func GetNineSliceGrid() -> inkMargin;
}

// Cuts what its container shows to the shape of an atlas part.
public native class inkMask extends inkWidget {
  public final native func SetAtlasResource(atlas: ResRef);
  public final native func GetAtlasResource() -> ResRef;
  public final native func SetTexturePart(part: CName);
  public final native func GetTexturePart() -> CName;
}

// Animations: a definition of interpolators, each from a start to an end value over its
// duration after its delay, eased; a widget plays one and answers its proxy.
enum inkanimInterpolationType {
  Linear = 0,
  Quadratic = 1,
  Qubic = 2,
  Quartic = 3,
  Quintic = 4,
  Sinusoidal = 5,
  Exponential = 6,
  Elastic = 7,
  Circular = 8,
  Back = 9,
}

enum inkanimInterpolationMode {
  EasyIn = 0,
  EasyOut = 1,
  EasyInOut = 2,
}

enum inkanimLoopType {
  None = 0,
  Cycle = 1,
  PingPong = 2,
}

public native struct inkAnimOptions {
  native let loopType: inkanimLoopType;
  native let loopInfinite: Bool;
}

public native class inkAnimInterpolator extends IScriptable {
  public final native func SetDuration(duration: Float);
  public final native func SetStartDelay(delay: Float);
  public final native func SetType(type: inkanimInterpolationType);
  public final native func SetMode(mode: inkanimInterpolationMode);
}

public native class inkAnimTransparency extends inkAnimInterpolator {
  public final native func SetStartTransparency(startTransparency: Float);
  public final native func SetEndTransparency(endTransparency: Float);
}

public native class inkAnimTranslation extends inkAnimInterpolator {
  public final native func SetStartTranslation(startTranslation: Vector2);
  public final native func SetEndTranslation(endTranslation: Vector2);
}

public native class inkAnimScale extends inkAnimInterpolator {
  public final native func SetStartScale(startScale: Vector2);
  public final native func SetEndScale(endScale: Vector2);
}

public native class inkAnimColor extends inkAnimInterpolator {
  public final native func SetStartColor(startColor: HDRColor);
  public final native func SetEndColor(endColor: HDRColor);
}

public native class inkAnimDef extends IScriptable {
  public final native func AddInterpolator(interpolator: ref<inkAnimInterpolator>);
}

public native class inkAnimProxy extends IScriptable {
  public final native func IsPlaying() -> Bool;
  public final native func Stop();
}

// Codeware's UI library: a simple button and a text input, each a widget tree of its own.
public native class inkCustomController extends IScriptable {
  public final native func GetRootWidget() -> ref<inkWidget>;
  public final native func SetName(name: CName);
  public final native func GetName() -> CName;
  public final native func Reparent(parent: ref<inkCompoundWidget>);
}

public native class SimpleButton extends inkCustomController {
  public static native func Create() -> ref<SimpleButton>;
  public final native func SetText(text: String);
  public final native func GetText() -> String;
  public final native func SetWidth(width: Float);
  public final native func GetWidth() -> Float;
  // A disabled button takes no clicks; its handlers check it.
  public final native func SetDisabled(disabled: Bool);
  public final native func IsDisabled() -> Bool;
}

public native class HubTextInput extends inkCustomController {
  public static native func Create() -> ref<HubTextInput>;
  public final native func SetDefaultText(text: String);
  public final native func GetDefaultText() -> String;
  public final native func SetMaxLength(max: Int32);
  public final native func GetMaxLength() -> Int32;
  // The text typed in; the default text shows while it is empty.
  public final native func SetText(text: String);
  public final native func GetText() -> String;
  public final native func SetWidth(width: Float);
  public final native func GetWidth() -> Float;
}
