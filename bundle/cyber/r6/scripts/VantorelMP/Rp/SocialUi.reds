module Vantorel.Rp

// Icons of the module's own social atlas (parts "mic", "radio", "pose", "sit", "dance",
// "gesture", "emotion", "stop", "wave") and the radio's colour.
public abstract class SocialUi {
  public static func Atlas() -> ResRef {
    return r"vantorel\\ui\\social\\vantorel_social.inkatlas";
  }

  public static func Radio() -> HDRColor {
    return new HDRColor(1.1192, 0.8441, 0.2565, 1.0);
  }

  public static func Icon(parent: ref<inkCompoundWidget>, part: CName, size: Float, color: HDRColor) -> ref<inkImage> {
    return GlUi.Atlas(parent, SocialUi.Atlas(), part, size, color);
  }
}
