module Vantorel.Rp

// The game's minimap as the HUD's straight rectangle, with the district and the clock under it.
// Still to come: until then the game's minimap keeps its look.
public abstract class VantorelMinimapShape {
  // Reshapes the minimap under the controller's root once; false when the tree is not the one
  // the shape knows (the game's look stays) or it was shaped already.
  public static func Apply(root: ref<inkCompoundWidget>) -> Bool {
    return false;
  }

  // Moves the shaped minimap into the HUD layer's flat main window; false without a root or a
  // HUD window.
  public static func Flatten(root: ref<inkWidget>) -> Bool {
    return false;
  }
}
