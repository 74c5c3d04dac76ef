// The Codeware UI library's popups and callback system, and the game's UI system that shows
// them: a popup queued through the custom-popup event attaches at the next frame, takes the
// "cancel" and "back" actions and clicks on its widgets, and leaves when it closes; the
// "Input/Key" callback hands the scripts each key and mouse button the game's input sees, the
// "Input/Axis" callback each relative move of the mouse.

// A click or an action release on an ink widget.
public native class inkPointerEvent extends Event {
  public final native func IsAction(action: CName) -> Bool;
  public final native func GetActionName() -> CName;
  // Where the pointer is, in the screen's pixels.
  public final native func GetScreenSpacePosition() -> Vector2;
}

// The widget's callbacks: the named method of the target runs with the event. "OnRelease" is a
// click on the widget (or a button let go over it), "OnPress" a button pressed down on it,
// "OnRelative" a move of the pointer over it.
@addMethod(inkWidget)
public final native func RegisterToCallback(eventName: CName, target: ref<IScriptable>, functionName: CName);

@addMethod(inkWidget)
public final native func UnregisterFromCallback(eventName: CName, target: ref<IScriptable>, functionName: CName);

// A controller's callbacks are its root widget's.
@addMethod(inkCustomController)
public final native func RegisterToCallback(eventName: CName, target: ref<IScriptable>, functionName: CName);

// A popup over the game. Subclasses build into the container and say, by overriding, what the
// popup asks of the game while it shows.
public native class InGamePopup extends inkCustomController {
  // A canvas filling the 3840x2160 screen.
  public final native func GetRootCompoundWidget() -> ref<inkCompoundWidget>;
  public final native func IsAttached() -> Bool;
  // Leaves the screen (OnDetach runs).
  public final native func Close();

  public func UseCursor() -> Bool {
    return false;
  }

  public func IsBlocking() -> Bool {
    return false;
  }

  public func UseVignette() -> Bool {
    return true;
  }

  public func GetInputContext() -> CName {
    return n"";
  }

  public func UseTimeDilation() -> Bool {
    return true;
  }

  public func UseBackgroundBlur() -> Bool {
    return true;
  }

  // The UI action that closes the popup when the popup does not take it ("back" closes it too).
  public func GetCloseAction() -> CName {
    return n"cancel";
  }

  protected cb func OnAttach() {}

  protected cb func OnDetach() {}

  // The release of a UI action while this popup is on top; true when the popup took it.
  // Untaken, the close action and "back" close the popup.
  protected cb func OnActionRelease(evt: ref<inkPointerEvent>) -> Bool {
    return false;
  }
}

// The event that asks the UI system to show a popup.
public native class ShowCustomPopupEvent extends Event {
  public static native func Create(popup: ref<InGamePopup>) -> ref<ShowCustomPopupEvent>;
}

// The game's UI contexts: which of the game's input and HUD modes the interface is in.
enum UIGameContext {
  Default = 0,
  QuickHack = 1,
  Scanning = 2,
  DeviceZoom = 3,
  BraindanceEditor = 4,
  BraindancePlayback = 5,
  VehicleMounted = 6,
  ModalPopup = 7,
  RadialWheel = 8,
  VehicleRace = 9,
}

public native class UISystem extends IGameSystem {
  public final native func QueueEvent(evt: ref<Event>);
  // The named event reaches the menu's current scenario at the next frame, with the data.
  public final native func QueueMenuEvent(eventName: CName, opt userData: ref<IScriptable>);
  // A screen over the game pushes its context while it shows and pops it when it leaves.
  public final native func PushGameContext(context: UIGameContext);
  public final native func PopGameContext(context: UIGameContext);
  // The menu's visual state (its backdrop, such as "inkInGameMenuStateSolid"): a new one over the
  // current, and the previous one restored.
  public final native func RequestNewVisualState(newVisualState: CName);
  public final native func RestorePreviousVisualState(visualState: CName);
}

// Custom popups show only once the library's manager is up.
public native class CustomPopupManager extends IScriptable {
  public static native func Get(game: GameInstance) -> ref<CustomPopupManager>;
  public final native func IsInitialized() -> Bool;
}

@addMethod(GameInstance)
public static native func GetUISystem(self: GameInstance) -> ref<UISystem>;

// The keys and mouse buttons by the values of the platform's virtual keys.
enum EInputKey {
  IK_None = 0,
  IK_LeftMouse = 1,
  IK_RightMouse = 2,
  IK_MiddleMouse = 4,
  IK_Backspace = 8,
  // The mouse's relative axes: rightwards and downwards positive.
  IK_MouseX = 10,
  IK_MouseY = 11,
  IK_Tab = 9,
  IK_Enter = 13,
  // The wheel's steps come as keys of their own, on values no key of the keyboard has.
  IK_MouseWheelUp = 14,
  IK_MouseWheelDown = 15,
  IK_Shift = 16,
  IK_Ctrl = 17,
  IK_Alt = 18,
  IK_Escape = 27,
  IK_Space = 32,
  IK_PageUp = 33,
  IK_PageDown = 34,
  IK_End = 35,
  IK_Home = 36,
  IK_Left = 37,
  IK_Up = 38,
  IK_Right = 39,
  IK_Down = 40,
  IK_Delete = 46,
  IK_0 = 48,
  IK_1 = 49,
  IK_2 = 50,
  IK_3 = 51,
  IK_4 = 52,
  IK_5 = 53,
  IK_6 = 54,
  IK_7 = 55,
  IK_8 = 56,
  IK_9 = 57,
  IK_A = 65,
  IK_B = 66,
  IK_C = 67,
  IK_D = 68,
  IK_E = 69,
  IK_F = 70,
  IK_G = 71,
  IK_H = 72,
  IK_I = 73,
  IK_J = 74,
  IK_K = 75,
  IK_L = 76,
  IK_M = 77,
  IK_N = 78,
  IK_O = 79,
  IK_P = 80,
  IK_Q = 81,
  IK_R = 82,
  IK_S = 83,
  IK_T = 84,
  IK_U = 85,
  IK_V = 86,
  IK_W = 87,
  IK_X = 88,
  IK_Y = 89,
  IK_Z = 90,
  IK_F1 = 112,
  IK_F2 = 113,
  IK_F3 = 114,
  IK_F4 = 115,
  IK_F5 = 116,
  IK_F6 = 117,
  IK_F7 = 118,
  IK_F8 = 119,
  IK_F9 = 120,
  IK_F10 = 121,
  IK_F11 = 122,
  IK_F12 = 123,
}

enum EInputAction {
  IACT_None = 0,
  IACT_Press = 1,
  IACT_Release = 2,
}

public native class KeyInputEvent extends Event {
  public final native func GetKey() -> EInputKey;
  public final native func GetAction() -> EInputAction;
}

// A relative move of the mouse along one axis.
public native class AxisInputEvent extends Event {
  public final native func GetKey() -> EInputKey;
  public final native func GetValue() -> Float;
}

// Callbacks by event name: "Input/Key" calls the target's method with a KeyInputEvent,
// "Input/Axis" with an AxisInputEvent.
public native class CallbackSystem extends IGameSystem {
  public final native func RegisterCallback(eventName: CName, target: ref<IScriptable>, functionName: CName);
  public final native func UnregisterCallback(eventName: CName, target: ref<IScriptable>);
}

@addMethod(GameInstance)
public static native func GetCallbackSystem(self: GameInstance) -> ref<CallbackSystem>;
