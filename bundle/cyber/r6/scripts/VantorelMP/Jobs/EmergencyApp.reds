module Vantorel.Jobs

// The emergency-call page that the optics hub hosts in its content area. The feature itself is
// still to come: until then it draws nothing.
public class VantorelEmergencyApp {
  public static func Build(game: GameInstance, content: ref<inkCanvas>) -> ref<VantorelEmergencyApp> {
    return new VantorelEmergencyApp();
  }
}
