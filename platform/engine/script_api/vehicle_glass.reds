// A car model's glass panes (up to 16, by record and pane index: the threshold, the destruction
// grid cells 0 to 15 that break the pane, its component; 0, empty or None past the panes), the
// game's grid event on a car's vehicle component (16 grid values) and the event that breaks a pane.

public static native func VehicleGlassPaneCount(record: TweakDBID) -> Int32;
public static native func VehicleGlassPaneThreshold(record: TweakDBID, pane: Int32) -> Float;
public static native func VehicleGlassPaneCells(record: TweakDBID, pane: Int32) -> array<Int32>;
public static native func VehicleGlassPaneComponent(record: TweakDBID, pane: Int32) -> CName;

public native class VehicleGridDestructionEvent extends Event {
  public native let state: array<Float>;
}

// Queued on the car: the pane of this component breaks.
public native class VehicleGlassDestructionEvent extends Event {
  public native let componentName: CName;
}
