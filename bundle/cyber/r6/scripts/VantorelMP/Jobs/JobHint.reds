module Vantorel.Jobs

// The interaction hint ("F  title / caption") near something the player can use. The feature
// itself is still to come: until then a hint is never on.
public class VantorelJobHint {
  public func IsOn() -> Bool {
    return false;
  }
}
