module Vantorel.Jobs

// The server's wanted level becomes the game's heat stage; the game itself never sends police in
// a session, so the stage only shows the stars.
@addMethod(PreventionSystem)
public func VantorelSetHeat(level: Int32) {
  this.ChangeHeatStage(IntEnum<EPreventionHeatStage>(Max(0, Min(level, 5))), "VantorelRP");
}
