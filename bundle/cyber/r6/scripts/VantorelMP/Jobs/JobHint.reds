module Vantorel.Jobs

// The interaction hint ("F  title / caption") near something the player can use. The feature
// itself is still to come: until then a hint is never on and shows nothing.
public class VantorelJobHint {
  // A hint for the F key.
  public static func Create() -> ref<VantorelJobHint> {
    return new VantorelJobHint();
  }
  public func Show(text: String, caption: String) {}
  public func Hide() {}
  public func IsOn() -> Bool {
    return false;
  }
  public func Key() -> String {
    return "F";
  }
  public func Title() -> String {
    return "";
  }
  public func Caption() -> String {
    return "";
  }
  // The HUD page draws the hint, so the ink plate stands back.
  public func SetWeb(web: Bool) {}
}
