module Vantorel.Tests.Hud

import Vantorel.Rp.*

// What the HUD's hooks hand to the RP system, noted by the names of the widgets; and a map of
// the scripts' own over the minimap's controller, which is another class than the HUD's.
@wrapMethod(VantorelRpSystem)
public func BindCrosshair(root: ref<inkWidget>) {
  Note("bind crosshair " + NameToString(root.GetName()));
  wrappedMethod(root);
}

@wrapMethod(VantorelRpSystem)
public func BindAmmoCounter(root: ref<inkWidget>) {
  Note("bind ammo " + NameToString(root.GetName()));
  wrappedMethod(root);
}

@wrapMethod(VantorelRpSystem)
public func BindCarHud(root: ref<inkWidget>) {
  Note("bind car " + NameToString(root.GetName()));
  wrappedMethod(root);
}

@wrapMethod(VantorelRpSystem)
public func BindMap(root: ref<inkWidget>, place: ref<inkText>, time: ref<inkText>) {
  Note("bind map " + NameToString(root.GetName()) + " " + NameToString(place.GetName()) + " " + NameToString(time.GetName()));
  wrappedMethod(root, place, time);
}

public class TestOwnMapController extends MinimapContainerController {}
