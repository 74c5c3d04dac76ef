module Vantorel.Jobs

// One player of the server's NEAR answer: whom the player menu acts on.
public class VantorelNearPlayer {
  public let publicId: String;
  public let name: String;
  public let position: Vector4;
  public let cuffed: Bool;
  public let dragged: Bool;
  public let dead: Bool;
  public let wanted: Int32;
  // Empty for civilians.
  public let faction: String;
}
