module Vantorel.Jobs

// The map pins the factions and jobs put up themselves (police calls, medics, gang watch, job
// spots): the map's marker filter keeps them.
public abstract class VantorelJobPins {
  public static func Keep(variant: gamedataMappinVariant) -> Bool {
    return Equals(variant, gamedataMappinVariant.Zzz04_PreventionVehicleVariant)
      || Equals(variant, gamedataMappinVariant.ServicePointMedsVariant)
      || Equals(variant, gamedataMappinVariant.GangWatchVariant)
      || Equals(variant, gamedataMappinVariant.FixerVariant);
  }
}
