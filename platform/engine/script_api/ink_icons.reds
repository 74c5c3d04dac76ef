// The game's item icons as ink images load them: the icon of an icon record ("UIIcon." and the
// item record's icon name) is set at a later frame, and the controller's named method then runs
// with the result; the layout learns the image's native size one frame after the load.

enum inkIconResult {
  Success = 0,
  AtlasResourceNotFound = 1,
  PartNotFoundInAtlas = 2,
  UnknownIconTweak = 3,
}

public native class iconAtlasCallbackData extends IScriptable {
  native let loadResult: inkIconResult;
  native let targetWidget: wref<inkImage>;
}

public abstract native class InkImageUtils extends IScriptable {
  public static native func RequestSetImage(controller: ref<IScriptable>, target: wref<inkImage>, iconID: String, opt callbackFunction: CName);
}

// The size the widget's content asks for once the layout has seen it (an image: its icon's native
// size); 0, 0 before that.
@addMethod(inkWidget)
public final native func GetDesiredSize() -> Vector2;
